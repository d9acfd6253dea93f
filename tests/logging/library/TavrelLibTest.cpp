// libTavrelLib10: records land as UTF-8 lines in <log name>.log in the temporary folder.
#include "CountedWideString.h"
#include "U_LogBase.h"
#include "U_TavrelHeader.h"

#include "TempDrive.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(TavrelLib, AppendsEachRecordAsALineAndClosesOnFinalize)
{
    testing_support::TempDrive folder;
    ::setenv("TMPDIR", folder.Root().c_str(), 1);
    const CountedWideString name(u"Setup");
    const CountedWideString section(u"default");
    const CountedWideString category(u"generic");
    for (const std::u16string& line : {std::u16string(u"12 one"), std::u16string(u"12 tw\u00F6")}) {
        const CountedWideString text(line);
        TavrelInsert(name.Get(), text.Get(), 0, 0, 3, section.Get(), category.Get(), 0, 1);
    }
    TavrelInsert(nullptr, nullptr, 0, 0, 3, nullptr, nullptr, 0, 1);
    const CountedWideString escaping(u"../../escape");
    const CountedWideString text(u"12 kept inside");
    TavrelInsert(escaping.Get(), text.Get(), 0, 0, 3, section.Get(), category.Get(), 0, 1);
    TavrelFinalize();
    ::unsetenv("TMPDIR");

    EXPECT_EQ(testing_support::ReadFile(folder.Host("Setup.log")), "12 one\n12 tw\xC3\xB6\n");
    EXPECT_EQ(testing_support::ReadFile(folder.Host("TavrelLib10.log")), "\n");
    EXPECT_EQ(testing_support::ReadFile(folder.Host("_._.._escape.log")), "12 kept inside\n");
}

}  // namespace

namespace {

TEST(TavrelLib, ASwitchedOffFacadeWritesNoFile)
{
    testing_support::TempDrive folder;
    ::setenv("TMPDIR", folder.Root().c_str(), 1);
    GlobalLog->LogName = u"Setup";
    GlobalLog->Log(u"TFileUtils.DeleteDirectory T:\\x\\");
    GlobalLog->LogName.clear();
    ::unsetenv("TMPDIR");
    EXPECT_TRUE(std::filesystem::is_empty(folder.Root()));
}

}  // namespace
