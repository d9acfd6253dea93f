// Copying and moving single files by the Win32 rules: what arrives, what is refused, what stays as it was.
#include "win32/FileAttributes.h"
#include "win32/FileOperations.h"
#include "win32/LastError.h"
#include "ParamLabel.h"

#include "Links.h"
#include "TempDrive.h"
#include "TreeSnapshot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <string>

namespace {

using testing_support::PrintTo;

namespace fs = std::filesystem;
using testing_support::Snapshot;
using namespace win32;
using testing_support::ReadFile;
using testing_support::TempDrive;
using testing_support::WriteFile;

// The copy must carry over the content, the time and the attributes, and the source must keep its
// content.
TEST(CopyFile, KeepsContentAttributesAndLastWriteTime)
{
    TempDrive drive;
    // The odd 17 bytes leave a short last block for a copy made in blocks of a power of two above
    // 16.
    std::string content(3 * 1024 * 1024 + 17, '\0');
    // The pattern repeats every 251 bytes, a prime that fits no power-of-two block size, so a
    // block lost, repeated or out of place changes the content.
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>((i * 7919) % 251);
    WriteFile(drive.Host("source.bin"), content);
    // A year back, so a copy stamped with the present time cannot pass. The value starts from the
    // file's own time and moves by whole hours, so it needs no finer resolution than the volume
    // gave.
    const auto written = fs::last_write_time(drive.Host("source.bin")) - std::chrono::hours(24 * 365);
    fs::last_write_time(drive.Host("source.bin"), written);
    ASSERT_TRUE(SetFileAttributesW(drive.Windows("source.bin"), faReadOnly | faSysFile | faArchive));

    ASSERT_TRUE(CopyFileW(drive.Windows("source.bin"), drive.Windows("copy.bin"), true));
    EXPECT_EQ(ReadFile(drive.Host("copy.bin")), content);
    EXPECT_EQ(fs::last_write_time(drive.Host("copy.bin")), written);
    EXPECT_EQ(GetFileAttributesW(drive.Windows("copy.bin")), faReadOnly | faSysFile | faArchive);
    EXPECT_EQ(ReadFile(drive.Host("source.bin")), content);
}

TEST(CopyFile, ReplacesAPlainFileAndLeavesNothingElse)
{
    TempDrive drive;
    WriteFile(drive.Host("new"), "new content");
    // Longer than the new content, 27 bytes against 11, so a copy that overwrites without cutting
    // the file short leaves a tail that shows.
    WriteFile(drive.Host("old"), "old content that was longer");
    ASSERT_TRUE(CopyFileW(drive.Windows("new"), drive.Windows("old"), false));
    EXPECT_EQ(ReadFile(drive.Host("old")), "new content");
    // The two files themselves; a temporary file left behind by the copy would be a third entry.
    EXPECT_EQ(Snapshot(drive.Root()).size(), 2u);
}

// The two ends treat links differently: the source link is read through to its file, while the
// target link is itself replaced by a regular file, and the file it named keeps its content.
TEST(CopyFile, FollowsALinkSourceAndReplacesALinkTargetWithoutWritingThroughIt)
{
    TAMBORELS_NEEDS_LINKS();
    TempDrive drive;
    WriteFile(drive.Host("outside/real"), "real");
    WriteFile(drive.Host("outside/aim"), "aim");
    testing_support::MakeLink(drive.Host("outside/real"), drive.Host("sourceLink"));
    testing_support::MakeLink(drive.Host("outside/aim"), drive.Host("targetLink"));

    ASSERT_TRUE(CopyFileW(drive.Windows("sourceLink"), drive.Windows("targetLink"), false));
    // symlink_status looks at the entry itself; a plain status call would follow a surviving link
    // and report a regular file as well.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(drive.Host("targetLink"))));
    EXPECT_EQ(ReadFile(drive.Host("targetLink")), "real");
    EXPECT_EQ(ReadFile(drive.Host("outside/aim")), "aim");
    EXPECT_TRUE(fs::is_symlink(drive.Host("sourceLink")));
}

// One call that must fail, shared by the tables for CopyFileW, MoveFileW and MoveFileExW. The
// names are relative to the test's drive, and each test writes a file "a" before it calls arrange.
struct Refusal {
    const char* label;
    // Builds what the case needs beyond "a". It may throw NoLinksHere where the host cannot make
    // links, which the tests turn into a skip.
    std::function<void(const TempDrive&)> arrange;
    const char* from;
    const char* to;
    bool keepExisting;  // CopyFileW's failIfExists; MoveFileExW without MovefileReplaceExisting
};

// Prints the label alone; the std::function among the fields has no readable form.
void PrintTo(const Refusal& value, std::ostream* out) { *out << value.label; }

// Arrangements that several tables of refusals share.
// Arrangements that several tables of refusals share.
void ReadOnlyFileAtB(const TempDrive& d)
{
    // The content goes in first, since a read-only file would refuse the write.
    WriteFile(d.Host("b"), "old");
    ASSERT_TRUE(SetFileAttributesW(d.Windows("b"), faReadOnly));
}

// "b" is left empty on purpose: even a folder with nothing to lose is not replaced. The source
// folder has a file inside, so a partial move would show in the snapshot.
void FolderAndAnEmptyFolderAtB(const TempDrive& d)
{
    WriteFile(d.Host("src/inside"));
    fs::create_directory(d.Host("b"));
}

class CopyFileRefusal : public testing::TestWithParam<Refusal> {};

// A false result is not enough: the tree must also be the same before and after, so a target
// emptied before the refusal or a leftover partial file fails the test.
TEST_P(CopyFileRefusal, FailsAndChangesNothing)
{
    TempDrive drive;
    WriteFile(drive.Host("a"), "source");
    try {
        GetParam().arrange(drive);
    } catch (const testing_support::NoLinksHere& reason) {
        GTEST_SKIP() << reason.what();
    }
    // Taken after arrange, so that the case's own set-up does not count as a change.
    const auto before = Snapshot(drive.Root());
    EXPECT_FALSE(CopyFileW(drive.Windows(GetParam().from), drive.Windows(GetParam().to), GetParam().keepExisting));
    EXPECT_EQ(Snapshot(drive.Root()), before);
}

// Overwriting is allowed in most rows, so the refusal must come from the target or the source: a
// read-only or hidden file, a folder, or a link to one. A hard link is the same file under a
// second name, and opening it for writing could empty the source. With keepExisting set, a
// dangling link counts as an existing name although it leads nowhere. A missing target folder is
// not created.
INSTANTIATE_TEST_SUITE_P(
    Cases, CopyFileRefusal,
    testing::Values(
        Refusal{"readOnlyTarget", ReadOnlyFileAtB, "a", "b", false},
        Refusal{"hiddenTarget",
                [](const TempDrive& d) {
                    WriteFile(d.Host("b"), "old");
                    ASSERT_TRUE(SetFileAttributesW(d.Windows("b"), faHidden));
                },
                "a", "b", false},
        Refusal{"folderTarget", [](const TempDrive& d) { WriteFile(d.Host("b/inside"), "old"); }, "a", "b", false},
        Refusal{"emptyFolderTarget", [](const TempDrive& d) { fs::create_directory(d.Host("b")); }, "a", "b", false},
        Refusal{"linkToFolderTarget",
                [](const TempDrive& d) {
                    fs::create_directory(d.Host("folder"));
                    testing_support::MakeFolderLink(d.Host("folder"), d.Host("b"));
                },
                "a", "b", false},
        Refusal{"existingTargetWhenAskedToFail", [](const TempDrive& d) { WriteFile(d.Host("b"), "old"); }, "a", "b",
                true},
        Refusal{"danglingLinkWhenAskedToFail",
                [](const TempDrive& d) { testing_support::MakeLink(d.Host("nowhere"), d.Host("b")); }, "a", "b", true},
        Refusal{"missingSource", [](const TempDrive&) {}, "missing", "b", false},
        Refusal{"folderSource", [](const TempDrive& d) { fs::create_directory(d.Host("folder")); }, "folder", "b",
                false},
        Refusal{"ontoItself", [](const TempDrive&) {}, "a", "a", false},
        Refusal{"ontoAHardLinkOfItself",
                [](const TempDrive& d) { fs::create_hard_link(d.Host("a"), d.Host("b")); }, "a", "b", false},
        Refusal{"missingTargetFolder", [](const TempDrive&) {}, "a", "missing\\b", false}),
    testing_support::NamedByLabel());

// A folder moves with its contents, and the read-only bit on the file does not stop its rename,
// because the bit guards the content and not the name.
TEST(MoveFile, RenamesFilesFoldersAndLinks)
{
    TempDrive drive;
    WriteFile(drive.Host("file"), "file");
    ASSERT_TRUE(SetFileAttributesW(drive.Windows("file"), faReadOnly));
    WriteFile(drive.Host("folder/inside"), "inside");
    fs::create_directory(drive.Host("to"));

    for (const char* name : {"file", "folder"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(MoveFileW(drive.Windows(name), drive.Windows(std::string("to\\") + name)));
        // The old name itself must be gone, so the check looks at the entry without following a
        // link.
        EXPECT_FALSE(fs::exists(fs::symlink_status(drive.Host(name))));
    }
    EXPECT_EQ(ReadFile(drive.Host("to/file")), "file");
    EXPECT_EQ(ReadFile(drive.Host("to/folder/inside")), "inside");
}

// Only the link's own entry gets the new name: it still holds the same target path, and the folder
// it names stays where it was with its content.
TEST(MoveFile, RenamesALinkAsALink)
{
    TAMBORELS_NEEDS_LINKS();
    TempDrive drive;
    WriteFile(drive.Host("outside/target"), "target");
    testing_support::MakeFolderLink(drive.Host("outside"), drive.Host("link"));
    ASSERT_TRUE(MoveFileW(drive.Windows("link"), drive.Windows("moved")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(drive.Host("link"))));
    EXPECT_EQ(fs::read_symlink(drive.Host("moved")), drive.Host("outside"));
    EXPECT_EQ(ReadFile(drive.Host("outside/target")), "target");
}

// Source and target being one name is no conflict with an existing target, unlike copying a file
// onto itself, which is refused.
TEST(MoveFile, ANameMovedOntoItselfSucceedsAndStaysAsItWas)
{
    TempDrive drive;
    WriteFile(drive.Host("file"), "file");
    const auto before = Snapshot(drive.Root());
    EXPECT_TRUE(MoveFileW(drive.Windows("file"), drive.Windows("file")));
    EXPECT_EQ(Snapshot(drive.Root()), before);
    // Equal names are not enough for success: the entry must exist.
    EXPECT_FALSE(MoveFileW(drive.Windows("missing"), drive.Windows("missing")));
}

class MoveFileRefusal : public testing::TestWithParam<Refusal> {};

// MoveFileW takes no flags, so the keepExisting field of a case is not read here.
TEST_P(MoveFileRefusal, FailsAndChangesNothing)
{
    TempDrive drive;
    WriteFile(drive.Host("a"), "source");
    try {
        GetParam().arrange(drive);
    } catch (const testing_support::NoLinksHere& reason) {
        GTEST_SKIP() << reason.what();
    }
    const auto before = Snapshot(drive.Root());
    EXPECT_FALSE(MoveFileW(drive.Windows(GetParam().from), drive.Windows(GetParam().to)));
    EXPECT_EQ(Snapshot(drive.Root()), before);
}

// Without a replace flag any taken name stops the move, be it a plain file, an empty folder or a
// link that leads nowhere. The last row would put a folder beneath itself, moving "src" to
// "src\below", which would cut it off from the tree.
INSTANTIATE_TEST_SUITE_P(
    Cases, MoveFileRefusal,
    testing::Values(
        Refusal{"existingFile", [](const TempDrive& d) { WriteFile(d.Host("b"), "old"); }, "a", "b", false},
        Refusal{"existingReadOnlyFile",
                ReadOnlyFileAtB,
                "a", "b", false},
        Refusal{"fileOntoFolder", [](const TempDrive& d) { fs::create_directory(d.Host("b")); }, "a", "b", false},
        Refusal{"folderOntoEmptyFolder",
                FolderAndAnEmptyFolderAtB,
                "src", "b", false},
        Refusal{"folderOntoReadOnlyFile",
                [](const TempDrive& d) {
                    WriteFile(d.Host("src/inside"));
                    ReadOnlyFileAtB(d);
                },
                "src", "b", false},
        Refusal{"danglingLink", [](const TempDrive& d) { testing_support::MakeLink(d.Host("nowhere"), d.Host("b")); }, "a",
                "b", false},
        Refusal{"missingSource", [](const TempDrive&) {}, "missing", "b", false},
        Refusal{"folderIntoItself", [](const TempDrive& d) { WriteFile(d.Host("src/inside")); }, "src",
                "src\\below", false}),
    testing_support::NamedByLabel());

// Covers both situations in which a caller may pass the flag: a name that is taken and one that is
// free.
TEST(MoveFileEx, ReplacingMoveReplacesAPlainFile)
{
    TempDrive drive;
    WriteFile(drive.Host("new"), "new");
    WriteFile(drive.Host("old"), "old");
    ASSERT_TRUE(MoveFileExW(drive.Windows("new"), drive.Windows("old"), MovefileReplaceExisting));
    EXPECT_EQ(ReadFile(drive.Host("old")), "new");
    // One entry is left because the move gives "old" the new file and takes the name "new" away.
    EXPECT_EQ(Snapshot(drive.Root()).size(), 1u);
    // The flag permits replacing but does not require it, so a move to a free name succeeds too.
    ASSERT_TRUE(MoveFileExW(drive.Windows("old"), drive.Windows("free"), MovefileReplaceExisting));
    EXPECT_EQ(ReadFile(drive.Host("free")), "new");
}

// Windows lets a replacing move put a folder where a file was (Wine's ntdll rename tests: a folder
// over a file with replace succeeds); the file is gone, the folder whole under its new name.
TEST(MoveFileEx, ReplacingMoveOfAFolderTakesAFilesPlace)
{
    TempDrive drive;
    WriteFile(drive.Host("folder/inside.txt"), "inside");
    WriteFile(drive.Host("file"), "old file");
    ASSERT_TRUE(MoveFileExW(drive.Windows("folder"), drive.Windows("file"), MovefileReplaceExisting))
        << GetLastError();
    EXPECT_EQ(ReadFile(drive.Host("file/inside.txt")), "inside");
    EXPECT_EQ(Snapshot(drive.Root()).size(), 2u) << "the folder and its file, nothing else";
}

class MoveFileExRefusal : public testing::TestWithParam<Refusal> {};

// Runs the same steps as the other refusal tests, but here the case chooses whether replacing is
// allowed.
TEST_P(MoveFileExRefusal, FailsAndChangesNothing)
{
    TempDrive drive;
    WriteFile(drive.Host("a"), "source");
    try {
        GetParam().arrange(drive);
    } catch (const testing_support::NoLinksHere& reason) {
        GTEST_SKIP() << reason.what();
    }
    const auto before = Snapshot(drive.Root());
    // keepExisting is the reverse of the flag: true passes 0, so an existing target must stop the
    // move; false passes MovefileReplaceExisting, so the refusal must have another cause.
    const DWORD flags = GetParam().keepExisting ? 0 : MovefileReplaceExisting;
    EXPECT_FALSE(MoveFileExW(drive.Windows(GetParam().from), drive.Windows(GetParam().to), flags));
    EXPECT_EQ(Snapshot(drive.Root()), before);
}

// The flag lifts the refusal for a plain file only. A read-only file, a folder even when empty,
// and a link to a folder still stand in the way. A folder may take a writable file's place, as the
// test above shows, but not that of a read-only one. The last row is the counterpart without the
// flag, where a plain file is enough to stop the move.
INSTANTIATE_TEST_SUITE_P(
    Cases, MoveFileExRefusal,
    testing::Values(
        Refusal{"readOnlyTarget",
                ReadOnlyFileAtB,
                "a", "b", false},
        Refusal{"folderTarget", [](const TempDrive& d) { fs::create_directory(d.Host("b")); }, "a", "b", false},
        Refusal{"folderOntoEmptyFolder",
                FolderAndAnEmptyFolderAtB,
                "src", "b", false},
        Refusal{"folderOntoReadOnlyFile",
                [](const TempDrive& d) {
                    // Gives the folder content, so that the snapshot would show a move that
                    // stopped halfway.
                    WriteFile(d.Host("src/inside"));
                    ReadOnlyFileAtB(d);
                },
                "src", "b", false},
        Refusal{"linkToFolderTarget",
                [](const TempDrive& d) {
                    fs::create_directory(d.Host("folder"));
                    testing_support::MakeFolderLink(d.Host("folder"), d.Host("b"));
                },
                "a", "b", false},
        Refusal{"missingSource", [](const TempDrive&) {}, "missing", "b", false},
        Refusal{"existingTargetWithoutTheFlag", [](const TempDrive& d) { WriteFile(d.Host("b"), "old"); }, "a", "b",
                true}),
    testing_support::NamedByLabel());

}  // namespace
