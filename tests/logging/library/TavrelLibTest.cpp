// libTavrelLib10: records land as UTF-8 lines in <log name>.log in the temporary folder.
#include "CountedWideString.h"
#include "U_LogBase.h"
#include "U_TavrelHeader.h"

#include "TempDrive.h"
#include "TemporaryFolderSeam.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

namespace {

TEST(TavrelLib, AppendsEachRecordAsALineAndClosesOnFinalize)
{
    testing_support::TempDrive folder;
    const testing_support::TemporaryFolderSeam temporary(folder.Root());
    const CountedWideString name(u"Setup");
    const CountedWideString section(u"default");
    const CountedWideString category(u"generic");
    for (const std::u16string& line : {std::u16string(u"12 one"), std::u16string(u"12 tw\u00F6")}) {
        const CountedWideString text(line);
        TavrelInsert(name.Get(), text.Get(), 0, 0, 3, section.Get(), category.Get(), 0, 1);
    }
    TavrelInsert(nullptr, nullptr, 0, 0, 3, nullptr, nullptr, 0, 1);
    // Log names that would lead out of the temporary folder on one host or the other.
    const std::pair<std::u16string, std::string> escapes[] = {
        {u"../../escape", "_._.._escape.log"}, {u"..\\..\\away", "_._.._away.log"}, {u"C:drive", "C_drive.log"}};
    const CountedWideString text(u"12 kept inside");
    for (const auto& [logName, fileName] : escapes) {
        const CountedWideString escaping(logName);
        TavrelInsert(escaping.Get(), text.Get(), 0, 0, 3, section.Get(), category.Get(), 0, 1);
    }
    TavrelFinalize();

    EXPECT_EQ(testing_support::ReadFile(folder.Host("Setup.log")), "12 one\n12 tw\xC3\xB6\n");
    EXPECT_EQ(testing_support::ReadFile(folder.Host("TavrelLib10.log")), "\n");
    for (const auto& [logName, fileName] : escapes) {
        EXPECT_EQ(testing_support::ReadFile(folder.Host(fileName)), "12 kept inside\n") << fileName;
    }
}

}  // namespace

namespace {

TEST(TavrelLib, ASwitchedOffFacadeWritesNoFile)
{
    testing_support::TempDrive drive;
    // A folder below the root: std::filesystem cannot list an empty drive root on Windows, which has no
    // "." and ".." to find.
    const std::filesystem::path folder = drive.Host("temp");
    std::filesystem::create_directory(folder);
    const testing_support::TemporaryFolderSeam temporary(folder);
    GlobalLog->LogName = u"Setup";
    GlobalLog->Log(u"TFileUtils.DeleteDirectory T:\\x\\");
    GlobalLog->LogName.clear();
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

}  // namespace
