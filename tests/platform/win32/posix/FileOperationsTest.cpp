// Copying and moving single files on Linux hosts: modes and nanosecond times, inodes kept by renames, copies cut
// short by a full disk, moves across two file systems.
#include "win32/FileAttributes.h"
#include "win32/FileOperations.h"
#include "ParamLabel.h"

#include "TempDrive.h"
#include "TreeSnapshot.h"
#include "posix/TwoFileSystems.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>

namespace {

using testing_support::PrintTo;

namespace fs = std::filesystem;
using testing_support::Snapshot;
using testing_support::StatusOf;
using namespace win32;
using testing_support::ReadFile;
using testing_support::TempDrive;
using testing_support::WriteFile;

void SetLastWrite(const fs::path& path, time_t seconds, long nanoseconds)
{
    const timespec times[2] = {{0, UTIME_OMIT}, {seconds, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Runs `copy` in a child process whose files may not grow beyond 64 KiB, so that a copy
// fails halfway through writing; the child's answer comes back as the result.
bool RunWithFileSizeLimit(const std::function<bool()>& copy)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const rlimit limit{64 * 1024, 64 * 1024};
        ::signal(SIGXFSZ, SIG_IGN);  // else the kernel's signal ends the child instead of EFBIG
        const bool result = ::setrlimit(RLIMIT_FSIZE, &limit) == 0 && copy();
        ::_exit(result ? 0 : 1);  // no exit handlers of the test program run in the child
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string BinaryContent(std::size_t size)
{
    std::string content(size, '\0');
    for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>((i * 7919) % 251);
    return content;
}

TEST(CopyFile, KeepsContentModeLastWriteTimeAndStoredBits)
{
    TempDrive drive;
    const std::string content = BinaryContent(3 * 1024 * 1024 + 17);
    for (const mode_t mode : {mode_t{0640}, mode_t{0444}, mode_t{0755}}) {
        SCOPED_TRACE(mode);
        WriteFile(drive.Host("source.bin"), content);
        ASSERT_TRUE(SetFileAttributesW(drive.Windows("source.bin"), faSysFile | faArchive));
        ASSERT_EQ(::chmod(drive.Host("source.bin").c_str(), mode), 0);
        SetLastWrite(drive.Host("source.bin"), 1'000'000'000, 123'456'789);

        ASSERT_TRUE(CopyFileW(drive.Windows("source.bin"), drive.Windows("copy.bin"), true));
        const struct stat copy = StatusOf(drive.Host("copy.bin"));
        EXPECT_EQ(ReadFile(drive.Host("copy.bin")), content);
        EXPECT_EQ(copy.st_mode & 07777, mode);
        EXPECT_EQ(copy.st_mtim.tv_sec, 1'000'000'000);
        EXPECT_EQ(copy.st_mtim.tv_nsec, 123'456'789);
        EXPECT_EQ(GetFileAttributesW(drive.Windows("copy.bin")), GetFileAttributesW(drive.Windows("source.bin")));
        EXPECT_EQ(ReadFile(drive.Host("source.bin")), content);

        testing_support::RemoveTree(drive.Host("copy.bin"));
        testing_support::RemoveTree(drive.Host("source.bin"));
    }
}

struct Refusal {
    const char* label;
    std::function<void(const TempDrive&)> arrange;
    const char* from;
    const char* to;
    bool keepExisting;  // CopyFileW's failIfExists; MoveFileExW without MovefileReplaceExisting
};

void PrintTo(const Refusal& value, std::ostream* out) { *out << value.label; }

class CopyFileRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(CopyFileRefusal, FailsAndChangesNothing)
{
    TempDrive drive;
    WriteFile(drive.Host("a"), "source");
    GetParam().arrange(drive);
    const auto before = Snapshot(drive.Root());
    EXPECT_FALSE(CopyFileW(drive.Windows(GetParam().from), drive.Windows(GetParam().to), GetParam().keepExisting));
    EXPECT_EQ(Snapshot(drive.Root()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CopyFileRefusal,
    testing::Values(
        Refusal{"ownerReadOnlyTarget",
                [](const TempDrive& d) {
                    WriteFile(d.Host("b"), "old");
                    ::chmod(d.Host("b").c_str(), 0466);
                },
                "a", "b", false},
        Refusal{"targetHiddenByItsName", [](const TempDrive& d) { WriteFile(d.Host(".b"), "old"); }, "a", ".b",
                false},
        Refusal{"fifoSource", [](const TempDrive& d) { ::mkfifo(d.Host("fifo").c_str(), 0644); }, "fifo", "b",
                false}),
    testing_support::NamedByLabel());

TEST(CopyFile, AFailureHalfwayLeavesNoPartialFileAndTheOldTarget)
{
    TempDrive drive;
    WriteFile(drive.Host("big"), BinaryContent(1024 * 1024));
    WriteFile(drive.Host("old"), "old");
    const auto before = Snapshot(drive.Root());

    EXPECT_FALSE(RunWithFileSizeLimit([&] { return CopyFileW(drive.Windows("big"), drive.Windows("old"), false); }));
    EXPECT_FALSE(RunWithFileSizeLimit([&] { return CopyFileW(drive.Windows("big"), drive.Windows("new"), true); }));
    EXPECT_EQ(Snapshot(drive.Root()), before);
}

TEST(MoveFile, RenamesFilesFoldersAndLinksKeepingTheirInodes)
{
    TempDrive drive;
    WriteFile(drive.Host("file"), "file");
    ::chmod(drive.Host("file").c_str(), 0444);
    WriteFile(drive.Host("folder/inside"), "inside");
    WriteFile(drive.Host("outside/target"), "target");
    fs::create_directory_symlink(drive.Host("outside"), drive.Host("link"));
    fs::create_directory(drive.Host("to"));

    for (const char* name : {"file", "folder", "link"}) {
        SCOPED_TRACE(name);
        const ino_t inode = StatusOf(drive.Host(name)).st_ino;
        ASSERT_TRUE(MoveFileW(drive.Windows(name), drive.Windows(std::string("to\\") + name)));
        EXPECT_FALSE(fs::exists(fs::symlink_status(drive.Host(name))));
        EXPECT_EQ(StatusOf(drive.Host("to/" + std::string(name))).st_ino, inode);
    }
    EXPECT_EQ(ReadFile(drive.Host("to/folder/inside")), "inside");
    EXPECT_EQ(fs::read_symlink(drive.Host("to/link")), drive.Host("outside"));
    EXPECT_EQ(ReadFile(drive.Host("outside/target")), "target");
}

TEST(MoveFileEx, ReplacingMoveIsOneRenameOfTheSource)
{
    TempDrive drive;
    WriteFile(drive.Host("new"), "new");
    WriteFile(drive.Host("old"), "old");
    const ino_t inode = StatusOf(drive.Host("new")).st_ino;
    ASSERT_TRUE(MoveFileExW(drive.Windows("new"), drive.Windows("old"), MovefileReplaceExisting));
    EXPECT_EQ(StatusOf(drive.Host("old")).st_ino, inode);
    EXPECT_EQ(ReadFile(drive.Host("old")), "new");
    EXPECT_EQ(Snapshot(drive.Root()).size(), 1u);

    ASSERT_TRUE(MoveFileExW(drive.Windows("old"), drive.Windows("free"), MovefileReplaceExisting));
    EXPECT_EQ(StatusOf(drive.Host("free")).st_ino, inode);
}

class AcrossFileSystems : public testing_support::TwoFileSystems {};

TEST_F(AcrossFileSystems, MoveCopiesTheFileThenRemovesTheSource)
{
    const std::string content = BinaryContent(2 * 1024 * 1024 + 5);
    WriteFile(memory.Host("file"), content);
    ASSERT_TRUE(SetFileAttributesW(memory.Windows("file"), faArchive | faHidden));
    ::chmod(memory.Host("file").c_str(), 0604);
    SetLastWrite(memory.Host("file"), 1'200'000'000, 5);

    ASSERT_TRUE(MoveFileW(memory.Windows("file"), disk.Windows("file")));
    EXPECT_FALSE(fs::exists(memory.Host("file")));
    const struct stat moved = StatusOf(disk.Host("file"));
    EXPECT_EQ(ReadFile(disk.Host("file")), content);
    EXPECT_EQ(moved.st_mode & 07777, 0604u);
    EXPECT_EQ(moved.st_mtim.tv_sec, 1'200'000'000);
    EXPECT_EQ(moved.st_mtim.tv_nsec, 5);
    EXPECT_EQ(GetFileAttributesW(disk.Windows("file")), faArchive | faHidden);
    EXPECT_EQ(Snapshot(disk.Root()).size(), 1u);
}

TEST_F(AcrossFileSystems, MoveTakesALinkAsALink)
{
    fs::create_symlink("../elsewhere/target", memory.Host("link"));
    ASSERT_TRUE(MoveFileW(memory.Windows("link"), disk.Windows("link")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(memory.Host("link"))));
    EXPECT_EQ(fs::read_symlink(disk.Host("link")), "../elsewhere/target");
}

TEST_F(AcrossFileSystems, MoveRefusesFoldersFifosAndExistingNames)
{
    WriteFile(memory.Host("folder/inside"), "inside");
    ::mkfifo(memory.Host("fifo").c_str(), 0644);
    WriteFile(memory.Host("file"), "new");
    WriteFile(disk.Host("file"), "old");
    const auto memoryBefore = Snapshot(memory.Root());
    const auto diskBefore = Snapshot(disk.Root());

    EXPECT_FALSE(MoveFileW(memory.Windows("folder"), disk.Windows("folder")));
    EXPECT_FALSE(MoveFileW(memory.Windows("fifo"), disk.Windows("fifo")));
    EXPECT_FALSE(MoveFileW(memory.Windows("file"), disk.Windows("file")));
    EXPECT_EQ(Snapshot(memory.Root()), memoryBefore);
    EXPECT_EQ(Snapshot(disk.Root()), diskBefore);
}

TEST_F(AcrossFileSystems, ReplacingMoveReplacesAPlainFileAndRefusesAReadOnlyOne)
{
    WriteFile(memory.Host("file"), "new");
    WriteFile(disk.Host("plain"), "old");
    WriteFile(disk.Host("locked"), "locked");
    ::chmod(disk.Host("locked").c_str(), 0444);

    EXPECT_FALSE(MoveFileExW(memory.Windows("file"), disk.Windows("locked"), MovefileReplaceExisting));
    EXPECT_EQ(ReadFile(disk.Host("locked")), "locked");
    EXPECT_EQ(ReadFile(memory.Host("file")), "new");

    ASSERT_TRUE(MoveFileExW(memory.Windows("file"), disk.Windows("plain"), MovefileReplaceExisting));
    EXPECT_EQ(ReadFile(disk.Host("plain")), "new");
    EXPECT_FALSE(fs::exists(memory.Host("file")));
    EXPECT_EQ(Snapshot(disk.Root()).size(), 2u);
}

}  // namespace
