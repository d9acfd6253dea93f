// Environment variables: set, read back, removed; a name no variable can have is refused; the temporary folder.
#include "win32/Environment.h"
#include "win32/LastError.h"

#include "TempDrive.h"
#include "TemporaryFolderSeam.h"

#include <gtest/gtest.h>

namespace {

using namespace win32;

TEST(Environment, SetReadBackAndRemoved)
{
    const WideString name = u"TAMBORELS_ENVIRONMENT_TEST";
    ASSERT_TRUE(SetEnvironmentVariableW(name, u"value with blanks \u00E0"));
    EXPECT_EQ(GetEnvironmentVariableW(name), u"value with blanks \u00E0");
    ASSERT_TRUE(SetEnvironmentVariableW(name, std::nullopt));
    EXPECT_EQ(GetEnvironmentVariableW(name), std::nullopt);
    EXPECT_EQ(GetLastError(), ErrorEnvVarNotFound);
}

TEST(Environment, ANameNoVariableCanHaveIsRefused)
{
    for (const WideString& name : {WideString(), WideString(u"A=B")}) {
        EXPECT_FALSE(SetEnvironmentVariableW(name, u"value"));
        EXPECT_EQ(GetLastError(), ErrorInvalidParameter);
    }
}

// The folder that the host's variable names: TMP on Windows, TMPDIR on Linux.
TEST(Environment, TheTemporaryFolderIsTheOneItsVariableNames)
{
    const testing_support::TempDrive drive;
    const testing_support::TemporaryFolderSeam temporary(drive.Host("temp"));

    EXPECT_EQ(GetTempPathW(), drive.Windows("temp") + u"\\");
}

}  // namespace
