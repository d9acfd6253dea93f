// "\\" alone on a Linux host: the root of the current folder's drive, Z:, the host's root, which no service
// removes, creates, moves, opens or carries off.
#include "win32/ExclusiveOpen.h"
#include "win32/FileOperations.h"
#include "win32/Folders.h"
#include "win32/ShellFileOperation.h"

#include "TempDrive.h"

#include <gtest/gtest.h>

namespace {

using namespace win32;

WideString List(const WideString& name)
{
    WideString list = name;
    list.append(2, u'\0');
    return list;
}

TEST(BadInputRoot, ABackslashAloneNamesTheRootWhichNothingRemovesOrCarriesOff)
{
    testing_support::TempDrive drive;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path("/");  // "\" is the root of the current folder's drive: Z:, the host's root
    EXPECT_FALSE(DeleteFileW(u"\\"));
    EXPECT_FALSE(RemoveDirectoryW(u"\\"));
    EXPECT_FALSE(CreateDirectoryW(u"\\"));
    EXPECT_FALSE(MoveFileW(u"\\", drive.Windows("moved")));
    EXPECT_FALSE(CopyFileW(u"\\", drive.Windows("copied"), false));
    EXPECT_FALSE(CanOpenExclusively(u"\\"));
    SHFILEOPSTRUCTW copyRoot{FoCopy, List(u"\\"), List(drive.Windows("into")), FofNoConfirmation};
    EXPECT_NE(SHFileOperationW(copyRoot), 0);
    SHFILEOPSTRUCTW moveRoot{FoMove, List(u"\\"), List(drive.Windows("into")), FofNoConfirmation};
    EXPECT_NE(SHFileOperationW(moveRoot), 0);
    std::filesystem::current_path(previous);
    EXPECT_TRUE(std::filesystem::is_empty(drive.Root()));
}

}  // namespace
