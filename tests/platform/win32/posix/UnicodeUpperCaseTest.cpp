// Linux hosts: the upper case of every unit of the BMP is field 12 of UnicodeData.txt, read here line by line.
#include "win32/CaseFolding.h"
#include "win32/common/UnicodeUpperCase.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Each unit's simple upper case as UnicodeData.txt gives it, the unit itself where it gives none:
// read plainly, field by field, to hold the build's runs against the file they were made from.
std::vector<char16_t> UpperCasesOfTheData()
{
    std::vector<char16_t> upper(0x10000);
    for (std::size_t unit = 0; unit < upper.size(); ++unit) upper[unit] = static_cast<char16_t>(unit);
    std::ifstream data(TAMBORELS_UNICODE_DATA);
    std::string line;
    while (std::getline(data, line)) {
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, ';');) fields.push_back(field);
        if (fields.size() < 13 || fields[12].empty()) continue;
        const unsigned long code = std::stoul(fields[0], nullptr, 16);
        if (code < upper.size()) upper[code] = static_cast<char16_t>(std::stoul(fields[12], nullptr, 16));
    }
    return upper;
}

TEST(UnicodeUpperCase, IsUnicodeDataFieldTwelveForEveryUnitOfTheBmp)
{
    ASSERT_TRUE(std::ifstream(TAMBORELS_UNICODE_DATA)) << "cannot read " << TAMBORELS_UNICODE_DATA;
    const std::vector<char16_t> expected = UpperCasesOfTheData();
    std::size_t wrong = 0;
    for (std::size_t code = 0; code < expected.size(); ++code) {
        const auto unit = static_cast<char16_t>(code);
        if (win32::common::UnicodeUpperCase(unit) == expected[code] && win32::UpperCaseUnit(unit) == expected[code]) {
            continue;
        }
        if (++wrong <= 20) {
            ADD_FAILURE() << "U+" << std::hex << code << ": the data gives U+" << static_cast<int>(expected[code])
                          << ", the runs U+" << static_cast<int>(win32::common::UnicodeUpperCase(unit))
                          << ", UpperCaseUnit U+" << static_cast<int>(win32::UpperCaseUnit(unit));
        }
    }
    EXPECT_EQ(wrong, 0u) << "units folded otherwise than the data says";
}

}  // namespace
