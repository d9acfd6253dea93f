// The attribute word on Linux: a dot name is hidden, read-only lives in the mode bits, the rest in user.DOSATTRIB.
#include "win32/FileAttributes.h"
#include "win32/LastError.h"

#include "TempDrive.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>

namespace {

namespace fs = std::filesystem;
using namespace win32;
using testing_support::TempDrive;
using testing_support::WriteFile;

mode_t ModeOf(const fs::path& path)
{
    struct stat status {};
    ::lstat(path.c_str(), &status);
    return status.st_mode & 07777;
}

TEST(HostAttributes, ReadFromNamesModesAndTheStoredRecord)
{
    TempDrive drive;
    WriteFile(drive.Host(".dotted"));
    WriteFile(drive.Host("locked.jpg"));
    ::chmod(drive.Host("locked.jpg").c_str(), 0444);
    WriteFile(drive.Host("stored.jpg"));
    ::setxattr(drive.Host("stored.jpg").c_str(), "user.DOSATTRIB", "0x26", 4, 0);
    fs::create_directory(drive.Host("frozen"));
    ::chmod(drive.Host("frozen").c_str(), 0555);

    EXPECT_EQ(GetFileAttributesW(drive.Windows(".dotted")), faHidden);
    EXPECT_EQ(GetFileAttributesW(drive.Windows("locked.jpg")), faReadOnly);
    EXPECT_EQ(GetFileAttributesW(drive.Windows("stored.jpg")), faHidden | faSysFile | faArchive);
    EXPECT_EQ(GetFileAttributesW(drive.Windows("frozen")), faDirectory | faReadOnly);
}

TEST(HostAttributes, ReadOnlyIsWrittenToTheModeBits)
{
    TempDrive drive;
    WriteFile(drive.Host("f"));
    ::chmod(drive.Host("f").c_str(), 0664);

    ASSERT_TRUE(SetFileAttributesW(drive.Windows("f"), faReadOnly));
    EXPECT_EQ(ModeOf(drive.Host("f")), 0444u) << "setting read-only takes every write right away";
    EXPECT_EQ(GetFileAttributesW(drive.Windows("f")), faReadOnly);

    ASSERT_TRUE(SetFileAttributesW(drive.Windows("f"), faNormal));
    EXPECT_EQ(ModeOf(drive.Host("f")), 0644u) << "clearing read-only gives the owner the right to write";
}

TEST(HostAttributes, ClearedBitsLeaveNoStoredRecord)
{
    TempDrive drive;
    WriteFile(drive.Host("f"));
    ASSERT_TRUE(SetFileAttributesW(drive.Windows("f"), faHidden | faArchive));
    char value[16];
    EXPECT_GT(::getxattr(drive.Host("f").c_str(), "user.DOSATTRIB", value, sizeof value), 0);
    ASSERT_TRUE(SetFileAttributesW(drive.Windows("f"), 0));
    EXPECT_LT(::getxattr(drive.Host("f").c_str(), "user.DOSATTRIB", value, sizeof value), 0);
}

// A file named as a folder, with a separator at its end, is no entry: the error is the host's own for
// such a name, whatever errno an earlier call left behind.
TEST(HostAttributes, AFileNamedWithAFinalSeparatorIsNotFoundAsAPath)
{
    TempDrive drive;
    WriteFile(drive.Host("f"));
    for (const int earlier : {0, EEXIST, EACCES}) {
        errno = earlier;
        SetLastError(ErrorSuccess);
        EXPECT_EQ(GetFileAttributesW(drive.Windows("f\\")), InvalidFileAttributes) << earlier;
        EXPECT_EQ(GetLastError(), ErrorPathNotFound) << earlier;
    }
}

}  // namespace
