// The shell's copy and move on Linux hosts: inodes kept by renames, modes and times copied, dot names, two file
// systems, trees deeper than a path reaches.
#include "win32/FileAttributes.h"
#include "win32/ShellFileOperation.h"
#include "ParamLabel.h"

#include "ShellOperation.h"
#include "TempDrive.h"
#include "TreeSnapshot.h"
#include "posix/OwnFileSystem.h"
#include "posix/TwoFileSystems.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

using testing_support::PrintTo;

namespace fs = std::filesystem;
using testing_support::Snapshot;
using testing_support::StatusOf;
using namespace win32;
using testing_support::Exists;
using testing_support::ReadFile;
using testing_support::Shell;
using testing_support::TempDrive;
using testing_support::WriteFile;

void SetLastWrite(const fs::path& path, time_t seconds)
{
    // The first entry is the access time, which UTIME_OMIT leaves alone; the second is the
    // modification time, in whole seconds.
    const timespec times[2] = {{0, UTIME_OMIT}, {seconds, 0}};
    // A failed ASSERT returns from this helper only, so the calling test goes on but is marked as
    // failed.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Each file of `before` (a snapshot of a source folder) is in the source or at the same
// place under the destination, with its content and mode: nothing was lost.
void ExpectEveryFileInSourceOrDestination(const testing_support::TreeSnapshot& before,
                                          const fs::path& source, const fs::path& destination)
{
    const auto sourceAfter = Snapshot(source);
    const auto destinationAfter = Snapshot(destination);
    for (const auto& [name, description] : before) {
        // The description opens with the file mode as a number, and stoul stops at the first
        // character after it. Folders, links and pipes are passed over, since a half-finished move
        // may rightly leave a folder on both sides.
        if (!S_ISREG(static_cast<mode_t>(std::stoul(description)))) continue;
        const auto inSource = sourceAfter.find(name);
        const auto inDestination = destinationAfter.find(name);
        // The whole description is compared, so a file cut short or given another mode counts as
        // neither kept nor arrived. A file found on both sides passes.
        const bool kept = inSource != sourceAfter.end() && inSource->second == description;
        const bool arrived = inDestination != destinationAfter.end() && inDestination->second == description;
        EXPECT_TRUE(kept || arrived) << name;
    }
}

// A source folder "pack" with files, a read-only file, a hidden one, a sub-folder,
// an empty folder, and modes and times that a copy must keep.
void MakePack(const fs::path& pack)
{
    WriteFile(pack / "a.txt", "a");
    WriteFile(pack / "readonly.jpg", "ro");
    ::chmod((pack / "readonly.jpg").c_str(), 0444);
    WriteFile(pack / ".hidden", "hidden");
    WriteFile(pack / "sub/b.txt", "b");
    ::chmod((pack / "sub/b.txt").c_str(), 0600);
    fs::create_directories(pack / "sub/empty");
    ::chmod((pack / "sub").c_str(), 0750);
    // The times are set after everything has been created, because making an entry in "sub" would
    // change the time of "sub" again. They lie years back, so a copy stamped with the current time
    // cannot pass for a faithful one.
    SetLastWrite(pack / "a.txt", 1'100'000'000);
    SetLastWrite(pack / "sub/b.txt", 1'100'000'001);
    SetLastWrite(pack / "sub", 1'100'000'002);
}

TEST(ShellMove, FolderWhoseNameIsFreeMovesInOneRenameIntoANewDestination)
{
    TempDrive drive;
    MakePack(drive.Host("src/pack"));
    const auto before = Snapshot(drive.Host("src/pack"));
    // A rename keeps the inode number, while a copy followed by a removal would give the folder
    // another one. Comparing it afterwards tells the two ways of moving apart.
    const ino_t inode = StatusOf(drive.Host("src/pack")).st_ino;

    // Neither "new" nor "new/deep" exists yet, so the move has to create both before it can put
    // "pack" inside.
    ASSERT_EQ(Shell(FoMove, {drive.Windows("src\\pack")}, drive.Windows("new\\deep")), 0);
    EXPECT_EQ(StatusOf(drive.Host("new/deep/pack")).st_ino, inode);
    EXPECT_EQ(Snapshot(drive.Host("new/deep/pack")), before);
    EXPECT_FALSE(Exists(drive.Host("src/pack")));
}

TEST(ShellCopy, FolderIsReproducedWithModesTimesAndStoredBits)
{
    TempDrive drive;
    MakePack(drive.Host("src/pack"));
    // The bits are set before the snapshots are taken, so whatever this does to the files is
    // already part of the state that source and copy are compared with.
    ASSERT_TRUE(SetFileAttributesW(drive.Windows("src\\pack\\a.txt"), faHidden | faArchive));
    ASSERT_TRUE(SetFileAttributesW(drive.Windows("src\\pack\\sub"), faSysFile));
    const auto before = Snapshot(drive.Host("src/pack"));

    // Both names end in a backslash here, and the folder must still arrive under its own name as
    // out/pack.
    ASSERT_EQ(Shell(FoCopy, {drive.Windows("src\\pack\\")}, drive.Windows("out\\")), 0);
    EXPECT_EQ(Snapshot(drive.Host("out/pack")), before);
    EXPECT_EQ(Snapshot(drive.Host("src/pack")), before);
    EXPECT_EQ(StatusOf(drive.Host("out/pack/a.txt")).st_mtim.tv_sec, 1'100'000'000);
    EXPECT_EQ(StatusOf(drive.Host("out/pack/sub/b.txt")).st_mtim.tv_sec, 1'100'000'001);
    // The folder's time can only be right if it is set after the folder was filled, since each
    // entry created in it renews the time.
    EXPECT_EQ(StatusOf(drive.Host("out/pack/sub")).st_mtim.tv_sec, 1'100'000'002);
    EXPECT_EQ(GetFileAttributesW(drive.Windows("out\\pack\\a.txt")), faHidden | faArchive);
    // The test stored only faSysFile; faDirectory is reported because the entry is a folder.
    EXPECT_EQ(GetFileAttributesW(drive.Windows("out\\pack\\sub")), faDirectory | faSysFile);
}

class ShellMerge : public testing::TestWithParam<unsigned> {};

// "a.txt" and "sub/b.txt" exist on both sides and must be replaced, the two "keep" files exist
// only in the destination and must survive, and "fresh" exists only in the source. The old "a.txt"
// is read-only, which must not stop its replacement.
TEST_P(ShellMerge, ReplacesFilesAndKeepsTheOthers)
{
    TempDrive drive;
    WriteFile(drive.Host("src/pack/a.txt"), "new a");
    WriteFile(drive.Host("src/pack/sub/b.txt"), "new b");
    WriteFile(drive.Host("src/pack/sub/c.txt"), "c");
    WriteFile(drive.Host("src/pack/fresh/d.txt"), "d");
    WriteFile(drive.Host("dest/pack/a.txt"), "old a");
    ::chmod(drive.Host("dest/pack/a.txt").c_str(), 0444);
    WriteFile(drive.Host("dest/pack/sub/b.txt"), "old b");
    WriteFile(drive.Host("dest/pack/keep.txt"), "keep");
    WriteFile(drive.Host("dest/pack/sub/keep2.txt"), "keep2");
    // "fresh" has no counterpart in the destination, so a move can take it over whole by a rename
    // even though the folder around it has to be merged.
    const ino_t freshInode = StatusOf(drive.Host("src/pack/fresh")).st_ino;

    ASSERT_EQ(Shell(GetParam(), {drive.Windows("src\\pack")}, drive.Windows("dest")), 0);
    EXPECT_EQ(ReadFile(drive.Host("dest/pack/a.txt")), "new a");
    EXPECT_EQ(ReadFile(drive.Host("dest/pack/sub/b.txt")), "new b");
    EXPECT_EQ(ReadFile(drive.Host("dest/pack/sub/c.txt")), "c");
    EXPECT_EQ(ReadFile(drive.Host("dest/pack/fresh/d.txt")), "d");
    EXPECT_EQ(ReadFile(drive.Host("dest/pack/keep.txt")), "keep");
    EXPECT_EQ(ReadFile(drive.Host("dest/pack/sub/keep2.txt")), "keep2");
    if (GetParam() == FoMove) {
        EXPECT_FALSE(Exists(drive.Host("src/pack")));
        // Only the named folder goes; the folder that held it stays, although it is now empty.
        EXPECT_TRUE(Exists(drive.Host("src")));
        EXPECT_EQ(StatusOf(drive.Host("dest/pack/fresh")).st_ino, freshInode);
    } else {
        // The six entries are a.txt, sub, sub/b.txt, sub/c.txt, fresh and fresh/d.txt, so a copy
        // has taken nothing from its source.
        EXPECT_EQ(Snapshot(drive.Host("src/pack")).size(), 6u);
    }
}

INSTANTIATE_TEST_SUITE_P(Functions, ShellMerge, testing::Values(FoMove, FoCopy),
                         [](const testing::TestParamInfo<unsigned>& item) {
                             return item.param == FoMove ? "move" : "copy";
                         });

TEST(ShellMove, WildcardStarDotStarTakesEveryEntryHiddenOnesToo)
{
    TempDrive drive;
    MakePack(drive.Host("src"));
    // A name without any dot: by Win32 rules "*.*" takes it as well, where a literal reading of
    // the pattern would demand a dot.
    WriteFile(drive.Host("src/noextension"), "n");
    WriteFile(drive.Host("src/stored"), "s");
    // This file is hidden by a stored bit and ".hidden" by its leading dot; the wildcard must pass
    // over neither.
    ASSERT_TRUE(SetFileAttributesW(drive.Windows("src\\stored"), faHidden));
    fs::create_symlink("a.txt", drive.Host("src/link"));
    const auto before = Snapshot(drive.Host("src"));

    ASSERT_EQ(Shell(FoMove, {drive.Windows("src\\*.*")}, drive.Windows("dest")), 0);
    // The entries land directly in "dest", with no "src" folder between, so the two snapshots have
    // the same names.
    EXPECT_EQ(Snapshot(drive.Host("dest")), before);
    EXPECT_TRUE(fs::is_empty(drive.Host("src")));
}

struct PatternCase {
    const char* label;
    const char* pattern;
    // The names expected at the top level of the destination, in the case they have on disk.
    std::set<std::string> taken;
};

// GoogleTest finds this by argument-dependent lookup and shows the label in its messages instead
// of the bytes of the struct.
void PrintTo(const PatternCase& value, std::ostream* out) { *out << value.label; }

class ShellWildcard : public testing::TestWithParam<PatternCase> {};

TEST_P(ShellWildcard, TakesTheEntriesThatMatchByWin32Rules)
{
    TempDrive drive;
    // The names differ in case, in what follows ".txt" and in a leading dot, so each pattern has
    // entries to take and, except for "*", entries to leave.
    for (const char* name : {"A.TXT", "b.txt", "c.txt.bak", "d.jpg", ".e.txt"}) {
        WriteFile(drive.Host("src/" + std::string(name)));
    }
    // A folder whose name looks like that of a text file. Patterns go by the name alone, so
    // "*.txt" must bring it too.
    fs::create_directories(drive.Host("src/folder.txt/inside"));

    ASSERT_EQ(Shell(FoCopy, {drive.Windows("src\\" + std::string(GetParam().pattern))}, drive.Windows("dest")), 0);
    std::set<std::string> taken;
    // The iterator does not descend, so "inside" never appears among the taken names.
    for (const auto& entry : fs::directory_iterator(drive.Host("dest"))) taken.insert(entry.path().filename());
    EXPECT_EQ(taken, GetParam().taken);
    EXPECT_TRUE(Exists(drive.Host("src/A.TXT")));
}

// The pattern has to cover the whole name: "*.txt" takes "A.TXT" and "folder.txt" but not
// "c.txt.bak", which goes on after the match.
INSTANTIATE_TEST_SUITE_P(
    Patterns, ShellWildcard,
    testing::Values(PatternCase{"extension", "*.txt", {"A.TXT", "b.txt", ".e.txt", "folder.txt"}},
                    PatternCase{"caseBlind", "*.TxT", {"A.TXT", "b.txt", ".e.txt", "folder.txt"}},
                    PatternCase{"oneCharacter", "?.jpg", {"d.jpg"}},
                    PatternCase{"prefix", "c*", {"c.txt.bak"}},
                    PatternCase{"star", "*", {"A.TXT", "b.txt", "c.txt.bak", "d.jpg", ".e.txt", "folder.txt"}}),
    testing_support::NamedByLabel());

struct Refusal {
    const char* label;
    // Runs once "pack/sub/file" exists and before the snapshot, so what it adds belongs to the
    // state that must not change.
    std::function<void(const TempDrive&)> arrange;
    unsigned function;
    // Names relative to the drive, with Windows separators; the test turns them into full paths.
    std::vector<std::string> from;
    std::string to;
};

void PrintTo(const Refusal& value, std::ostream* out) { *out << value.label; }

class ShellRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(ShellRefusal, FailsAndChangesNothing)
{
    TempDrive drive;
    WriteFile(drive.Host("pack/sub/file"), "file");
    GetParam().arrange(drive);
    const auto before = Snapshot(drive.Root());
    SHFILEOPSTRUCTW operation;
    operation.wFunc = GetParam().function;
    // The list has the Win32 form: a NUL ends each name and one more ends the list, so a single
    // name is followed by two NULs.
    for (const auto& name : GetParam().from) operation.pFrom += drive.Windows(name) + u'\0';
    operation.pFrom += u'\0';
    operation.pTo = drive.Windows(GetParam().to) + u'\0' + u'\0';
    EXPECT_NE(SHFileOperationW(operation), 0);
    // The snapshot covers the whole drive, so even an empty destination folder left behind by a
    // refused operation would show.
    EXPECT_EQ(Snapshot(drive.Root()), before);
}

// In the cases below itself the destination lies inside the source, where a walk could meet its
// own output. One of them names a destination that does not exist yet, and that must be noticed
// before any of its folders is created.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShellRefusal,
    testing::Values(Refusal{"missingSource", [](const TempDrive&) {}, FoMove, {"missing"}, "dest"},
                    Refusal{"missingSourceCopy", [](const TempDrive&) {}, FoCopy, {"missing"}, "dest"},
                    Refusal{"patternMatchingNothing", [](const TempDrive&) {}, FoMove, {"pack\\*.none"}, "dest"},
                    Refusal{"patternInMissingFolder", [](const TempDrive&) {}, FoCopy, {"missing\\*.*"}, "dest"},
                    Refusal{"delete", [](const TempDrive&) {}, 0x3, {"pack"}, "dest"},
                    Refusal{"rename", [](const TempDrive&) {}, 0x4, {"pack"}, "dest"},
                    Refusal{"destinationIsAFile", [](const TempDrive& d) { WriteFile(d.Host("dest"), "file"); },
                            FoMove, {"pack"}, "dest"},
                    Refusal{"folderIntoItself", [](const TempDrive&) {}, FoMove, {"pack"}, "pack"},
                    Refusal{"folderBelowItself", [](const TempDrive&) {}, FoMove, {"pack"}, "pack\\sub"},
                    Refusal{"wildcardMatchBelowItself", [](const TempDrive&) {}, FoMove, {"pack\\*"},
                            "pack\\sub\\deeper"},
                    Refusal{"copyBelowItselfIntoAMissingFolder", [](const TempDrive&) {}, FoCopy, {"pack"},
                            "pack\\sub\\new\\deeper"},
                    Refusal{"folderBelowItselfThroughALink",
                            [](const TempDrive& d) {
                                // "alias" stands beside "pack" but leads into "pack/sub". The
                                // names alone show no overlap; it appears only once the link is
                                // resolved.
                                fs::create_directory_symlink(d.Host("pack/sub"), d.Host("alias"));
                            },
                            FoCopy, {"pack"}, "alias"},
                    Refusal{"fileIntoItsOwnFolder", [](const TempDrive&) {}, FoMove, {"pack\\sub\\file"}, "pack\\sub"},
                    Refusal{"fileCopiedIntoItsOwnFolder", [](const TempDrive&) {}, FoCopy, {"pack\\sub\\file"},
                            "pack\\sub"},
                    Refusal{"folderIntoItsOwnParent", [](const TempDrive&) {}, FoMove, {"pack\\sub"}, "pack"}),
    testing_support::NamedByLabel());

struct Clash {
    const char* label;
    unsigned function;
};

void PrintTo(const Clash& value, std::ostream* out) { *out << value.label; }

class ShellClash : public testing::TestWithParam<Clash> {};

// The two entries that clash come first in the list and "good" comes last, so "good" arrives only
// if the operation goes on after a failure and still reports it at the end.
TEST_P(ShellClash, FailsForThatEntryLeavesBothAndStillBringsTheOthers)
{
    TempDrive drive;
    WriteFile(drive.Host("src/fileOverFolder"), "file");
    WriteFile(drive.Host("dest/fileOverFolder/inside"), "inside");
    WriteFile(drive.Host("src/folderOverFile/inside"), "inside");
    WriteFile(drive.Host("dest/folderOverFile"), "file");
    WriteFile(drive.Host("src/good"), "good");
    const auto sourceBefore = Snapshot(drive.Host("src"));
    const auto destinationBefore = Snapshot(drive.Host("dest"));

    EXPECT_NE(Shell(GetParam().function,
                    {drive.Windows("src\\fileOverFolder"), drive.Windows("src\\folderOverFile"),
                     drive.Windows("src\\good")},
                    drive.Windows("dest")),
              0);
    EXPECT_EQ(ReadFile(drive.Host("dest/good")), "good");
    EXPECT_EQ(ReadFile(drive.Host("src/fileOverFolder")), "file");
    EXPECT_EQ(ReadFile(drive.Host("dest/fileOverFolder/inside")), "inside");
    EXPECT_EQ(ReadFile(drive.Host("src/folderOverFile/inside")), "inside");
    EXPECT_EQ(ReadFile(drive.Host("dest/folderOverFile")), "file");
    // The destination goes from three entries to four, "good" being the one gained; a partial
    // merge of a clashing entry would change the count.
    EXPECT_EQ(Snapshot(drive.Host("dest")).size(), destinationBefore.size() + 1);
    // A move takes "good" away and leaves three of the four source entries, while a copy leaves
    // all four.
    EXPECT_EQ(Snapshot(drive.Host("src")).size(), sourceBefore.size() - (GetParam().function == FoMove ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(Functions, ShellClash, testing::Values(Clash{"move", FoMove}, Clash{"copy", FoCopy}),
                         testing_support::NamedByLabel());

class ShellLinks : public testing::TestWithParam<unsigned> {};

TEST_P(ShellLinks, AreCopiedAndMovedAsLinksAndNeverFollowed)
{
    TempDrive drive;
    fs::create_directories(drive.Host("src/pack"));
    // Everything under "outside" is the target of some link. It must come through untouched, since
    // a move that followed a link would empty it.
    WriteFile(drive.Host("outside/treasure"), "treasure");
    WriteFile(drive.Host("outside/nested/deeper"), "deeper");
    WriteFile(drive.Host("dest/pack/realFolder/kept"), "kept");
    fs::create_directory_symlink(drive.Host("outside"), drive.Host("src/pack/folderLink"));
    fs::create_symlink(drive.Host("outside/treasure"), drive.Host("src/pack/fileLink"));
    fs::create_symlink("nowhere", drive.Host("src/pack/dangling"));
    // A link in the destination where the source has a folder: it is a clash, not a way in.
    WriteFile(drive.Host("src/pack/nested/intruder"), "intruder");
    fs::create_directory_symlink(drive.Host("outside/nested"), drive.Host("dest/pack/nested"));
    // A link in the source where the destination has a folder: a clash too.
    fs::create_directory_symlink(drive.Host("outside"), drive.Host("src/pack/realFolder"));
    // A link in the source where the destination has a file: the file is replaced by the link.
    fs::create_symlink("elsewhere", drive.Host("src/pack/replacing"));
    WriteFile(drive.Host("dest/pack/replacing"), "file");
    const auto outside = Snapshot(drive.Host("outside"));

    // The result is a failure because of the two clashes, "nested" and "realFolder"; the other
    // links are still expected to arrive.
    EXPECT_NE(Shell(GetParam(), {drive.Windows("src\\pack")}, drive.Windows("dest")), 0);
    // Had the link at dest/pack/nested been taken as a folder to merge into, "intruder" would turn
    // up here.
    EXPECT_EQ(Snapshot(drive.Host("outside")), outside);
    EXPECT_EQ(fs::read_symlink(drive.Host("dest/pack/folderLink")), drive.Host("outside"));
    EXPECT_EQ(fs::read_symlink(drive.Host("dest/pack/fileLink")), drive.Host("outside/treasure"));
    EXPECT_EQ(fs::read_symlink(drive.Host("dest/pack/dangling")), "nowhere");
    EXPECT_EQ(fs::read_symlink(drive.Host("dest/pack/replacing")), "elsewhere");
    EXPECT_EQ(fs::read_symlink(drive.Host("dest/pack/nested")), drive.Host("outside/nested"));
    EXPECT_EQ(ReadFile(drive.Host("src/pack/nested/intruder")), "intruder");
    // symlink_status looks at the entry itself. Plain status would follow a link and also report a
    // folder if the source's link had taken this place.
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(drive.Host("dest/pack/realFolder"))));
    EXPECT_EQ(fs::read_symlink(drive.Host("src/pack/realFolder")), drive.Host("outside"));
    if (GetParam() == FoMove) {
        for (const char* name : {"folderLink", "fileLink", "dangling", "replacing"}) {
            // Only the links that arrived leave the source; "nested" and "realFolder" stay there
            // because they clashed.
            EXPECT_FALSE(Exists(drive.Host("src/pack/" + std::string(name)))) << name;
        }
    } else {
        EXPECT_EQ(fs::read_symlink(drive.Host("src/pack/folderLink")), drive.Host("outside"));
    }
}

INSTANTIATE_TEST_SUITE_P(Functions, ShellLinks, testing::Values(FoMove, FoCopy),
                         [](const testing::TestParamInfo<unsigned>& item) {
                             return item.param == FoMove ? "move" : "copy";
                         });

// Adds nothing but a suite name; the drives "memory" and "disk", on two file systems, come from
// the base. No rename can cross between them, so a move has to copy and then remove.
class ShellAcrossFileSystems : public testing_support::TwoFileSystems {};

TEST_F(ShellAcrossFileSystems, MoveCopiesEachEntryThenRemovesTheSources)
{
    MakePack(memory.Host("pack"));
    fs::create_symlink("a.txt", memory.Host("pack/link"));
    ASSERT_TRUE(SetFileAttributesW(memory.Windows("pack\\a.txt"), faArchive));
    WriteFile(disk.Host("dest/pack/a.txt"), "old a");
    WriteFile(disk.Host("dest/pack/kept"), "kept");
    const auto before = Snapshot(memory.Host("pack"));

    ASSERT_EQ(Shell(FoMove, {memory.Windows("pack")}, disk.Windows("dest")), 0);
    auto arrived = Snapshot(disk.Host("dest/pack"));
    // Takes out the one entry that did not come from the source. The returned 1 proves that it
    // survived the merge, and what remains must equal the source as it was.
    EXPECT_EQ(arrived.erase("kept"), 1u);
    EXPECT_EQ(arrived, before);
    EXPECT_FALSE(Exists(memory.Host("pack")));
    EXPECT_EQ(StatusOf(disk.Host("dest/pack/a.txt")).st_mtim.tv_sec, 1'100'000'000);
    EXPECT_EQ(StatusOf(disk.Host("dest/pack/sub")).st_mtim.tv_sec, 1'100'000'002);
    EXPECT_EQ(GetFileAttributesW(disk.Windows("dest\\pack\\a.txt")), faArchive);
}

// Goes from disk to memory, the other way round from the test before, and the source folder itself
// must remain.
TEST_F(ShellAcrossFileSystems, WildcardMoveEmptiesTheSourceFolder)
{
    MakePack(disk.Host("pack"));
    const auto before = Snapshot(disk.Host("pack"));
    ASSERT_EQ(Shell(FoMove, {disk.Windows("pack\\*.*")}, memory.Windows("dest")), 0);
    EXPECT_EQ(Snapshot(memory.Host("dest")), before);
    EXPECT_TRUE(fs::is_empty(disk.Host("pack")));
}

TEST_F(ShellAcrossFileSystems, AFailureMidwayLeavesEveryFileInItsSourceOrDestination)
{
    // Each file holds its own name as content, so the check below also notices files that were
    // exchanged. They lie before, beside and below the two obstacles, whatever order the walk
    // takes.
    for (const char* name : {"a", "b", "d", "sub/e", "sub/f", "sub/deeper/g", "later/h"}) {
        WriteFile(memory.Host("pack/" + std::string(name)), name);
    }
    WriteFile(memory.Host("pack/c"), "c");
    ::mkfifo(memory.Host("pack/sub/pipe").c_str(), 0600);  // cannot be copied to another file system
    WriteFile(disk.Host("dest/pack/c/inside"), "inside");   // a folder where the source has a file
    const auto before = Snapshot(memory.Host("pack"));

    EXPECT_NE(Shell(FoMove, {memory.Windows("pack")}, disk.Windows("dest")), 0);
    // This helper looks at regular files only, which is why the pipe is checked separately below.
    ExpectEveryFileInSourceOrDestination(before, memory.Host("pack"), disk.Host("dest/pack"));
    EXPECT_EQ(ReadFile(memory.Host("pack/c")), "c");
    EXPECT_EQ(ReadFile(disk.Host("dest/pack/c/inside")), "inside");
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(memory.Host("pack/sub/pipe"))));
    // What could go went: the entries without trouble arrived and left their source.
    for (const char* name : {"a", "b", "d", "sub/e", "sub/f", "sub/deeper/g", "later/h"}) {
        EXPECT_EQ(ReadFile(disk.Host("dest/pack/" + std::string(name))), name);
        EXPECT_FALSE(Exists(memory.Host("pack/" + std::string(name)))) << name;
    }
    // "later" held nothing that failed, so the emptied folder itself has to go as well.
    EXPECT_FALSE(Exists(memory.Host("pack/later")));
    EXPECT_FALSE(Exists(disk.Host("dest/pack/sub/pipe")));
}

// A folder whose stored bits cannot follow it to the other file system (a ramfs keeps no extended
// attributes) has not arrived whole: the move fails, and the emptied source stays with its bits.
TEST(ShellMove, AFolderWhoseBitsCannotFollowItStaysWithThem)
{
    const TempDrive drive;
    WriteFile(drive.Host("pack/a.txt"), "a");
    ASSERT_TRUE(SetFileAttributesW(drive.Windows("pack"), faHidden));
    // The mount point has to exist before the file system can be mounted on it.
    fs::create_directories(drive.Host("bare"));

    const auto told = testing_support::InOwnFileSystem(drive.Host("bare"), "ramfs", 0, "", [&] {
        const int result = Shell(FoMove, {drive.Windows("pack")}, drive.Windows("bare\\dest"));
        const DWORD source = GetFileAttributesW(drive.Windows("pack"));
        // The invalid value is tested first: in Win32 it has every bit set, so a missing source
        // would otherwise read as hidden.
        return std::string(result != 0 ? "failed" : "succeeded") + ", the source " +
               (source == InvalidFileAttributes ? "gone" : (source & faHidden) != 0 ? "hidden" : "not hidden") +
               ", a.txt " + (ReadFile(drive.Host("bare/dest/pack/a.txt")) == "a" ? "arrived" : "missing");
    });
    if (!told) GTEST_SKIP() << "this host lets a test mount no file system (Linux needs the right to mount)";
    // The content did arrive and only the folder's bit did not, yet the move must report a failure
    // and keep the source folder.
    EXPECT_EQ(*told, "failed, the source hidden, a.txt arrived");
}

// A chain root/name/name/.../name of `depth` folders with a file "f" in each (folders
// that exist already are kept), made through descriptors so that no path grows long.
void MakeChain(const fs::path& root, int depth, const std::string& name = "d")
{
    int folder = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // With a depth of 0 nothing is made. A folder that cannot be opened leaves -1, which fails the
    // write check and ends the loop.
    for (int level = 0; level < depth && folder >= 0; ++level) {
        ::mkdirat(folder, name.c_str(), 0755);
        // The next folder is opened relative to its parent, and the parent is closed straight
        // after, so few descriptors are open however deep the chain gets.
        const int below = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(folder);
        folder = below;
        const int file = ::openat(folder, "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        EXPECT_EQ(::write(file, "f", 1), 1);
        ::close(file);
    }
    ::close(folder);
}

// Removes a chain of any depth under `root`: each round cuts the chain some levels down,
// lifts the rest up beside its top, and removes the short part; every path stays short.
void RemoveChain(const fs::path& root, const std::string& name = "d")
{
    // The number of levels removed in one round, chosen to keep paths near 1000 characters: 500
    // levels for the name "d" and 4 for a name of 200 characters. Longer names still get at least
    // one level, so each round makes progress.
    const std::size_t span = std::max<std::size_t>(1, 1000 / (name.size() + 1));
    const fs::path top = root / name;
    // Lies under the same root, so the lower part can be moved there by a rename, without walking
    // it.
    const fs::path lifted = root / ".lifted";
    while (Exists(top)) {
        fs::path cut = top;
        for (std::size_t level = 0; level < span; ++level) cut /= name;
        // With 600 levels of "d", the first round lifts levels 501 to 600 and removes the upper
        // 500; the second finds nothing at the cut and removes the remaining 100.
        if (Exists(cut)) fs::rename(cut, lifted);
        fs::remove_all(top);
        // Nothing was lifted, so the part just removed was the end of the chain.
        if (!Exists(lifted)) break;
        fs::rename(lifted, top);
    }
}

// Which levels of the chain under `root` (the first is the top) hold their file "f",
// walking down through descriptors.
std::vector<bool> ChainFiles(const fs::path& root, const std::string& name = "d")
{
    std::vector<bool> levels;
    int folder = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (folder >= 0) {
        // O_NOFOLLOW ends the walk at a symbolic link, so only real folders count as levels.
        const int below = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(folder);
        folder = below;
        // A folder without its file gives false, while a missing folder adds no entry. The length
        // of the result is therefore the depth reached, and it is empty when there is no chain.
        if (folder >= 0) levels.push_back(::faccessat(folder, "f", F_OK, AT_SYMLINK_NOFOLLOW) == 0);
    }
    return levels;
}

// Removes chains before the drives go, whose clean-up cannot reach that deep.
class ChainCleanUp {
public:
    ChainCleanUp(std::vector<fs::path> roots, std::string name = "d") : roots_(std::move(roots)), name_(std::move(name))
    {
    }
    // Locals are destroyed in reverse order, so an object declared after its drives runs this
    // while they still exist. A root without a chain costs nothing, because RemoveChain's loop
    // does not start.
    ~ChainCleanUp()
    {
        for (const auto& root : roots_) RemoveChain(root, name_);
    }
    // A copy would remove the chains when it is destroyed, possibly while the test still needs
    // them.
    ChainCleanUp(const ChainCleanUp&) = delete;
    ChainCleanUp& operator=(const ChainCleanUp&) = delete;

private:
    std::vector<fs::path> roots_;
    std::string name_;
};

// Runs the operation in a child that may open only 32 descriptors and grow its stack to
// 128 KiB, so that a walk keeping a folder open or a call frame per level fails there;
// the child's result comes back.
int RunFrugally(const std::function<int()>& operation)
{
    const pid_t child = ::fork();
    if (child == 0) {
        // The limits are set after the fork and so bind the child alone; the test program keeps
        // its own.
        const rlimit descriptors{32, 32};
        // For 600 levels this comes to about 218 bytes a level, too little for a walk that calls
        // itself once per folder.
        const rlimit stack{128 * 1024, 128 * 1024};
        // If a limit cannot be set the child reports failure, so the test cannot pass without the
        // limits in force.
        const bool limited = ::setrlimit(RLIMIT_NOFILE, &descriptors) == 0 && ::setrlimit(RLIMIT_STACK, &stack) == 0;
        ::_exit(limited && operation() == 0 ? 0 : 1);  // no exit handlers of the test program run in the child
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    // A stack that outgrows its limit ends the child by a signal, not by an exit status, and the
    // function then returns -1.
    EXPECT_TRUE(WIFEXITED(status)) << "the child ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Says how the chain is carried over and what it meets at the destination; the two flags decide
// whether levels are merged or created.
struct DeepCase {
    const char* label;
    unsigned function;
    bool toMemory;      // the destination is on the other file system
    bool chainWaiting;  // the destination holds the whole chain already, so every level merges
};

void PrintTo(const DeepCase& value, std::ostream* out) { *out << value.label; }

class ShellDeepTree : public ShellAcrossFileSystems, public testing::WithParamInterface<DeepCase> {};

TEST_P(ShellDeepTree, WalksHundredsOfLevelsWithFewDescriptorsAndLittleStack)
{
    constexpr int Depth = 600;
    // Declared before any chain is made, so the clean-up also runs when a later step fails. It
    // names every root a case may use, whether it exists or not.
    const ChainCleanUp cleanUp({disk.Host("src"), disk.Host("dest"), memory.Host("dest")});
    const TempDrive& target = GetParam().toMemory ? memory : disk;
    fs::create_directories(disk.Host("src"));
    // The top folder is there already but without its file "f", which has to arrive through the
    // merge.
    fs::create_directories(target.Host("dest/d"));  // a merge, not one rename
    MakeChain(disk.Host("src"), Depth);
    // A depth of 0 leaves the destination with its top folder only; the full depth gives each
    // source level a counterpart to merge with.
    MakeChain(target.Host("dest"), GetParam().chainWaiting ? Depth : 0);

    EXPECT_EQ(RunFrugally([&] { return Shell(GetParam().function, {disk.Windows("src\\d")}, target.Windows("dest")); }),
              0);
    EXPECT_EQ(ChainFiles(target.Host("dest")), std::vector<bool>(Depth, true));
    // After a move not even the top folder may remain, which gives an empty list; after a copy
    // every level must still hold its file.
    EXPECT_EQ(ChainFiles(disk.Host("src")),
              GetParam().function == FoMove ? std::vector<bool>() : std::vector<bool>(Depth, true));
}

INSTANTIATE_TEST_SUITE_P(Cases, ShellDeepTree,
                         testing::Values(DeepCase{"copy", FoCopy, false, false},
                                         DeepCase{"mergeEveryLevel", FoMove, false, true},
                                         DeepCase{"moveAcross", FoMove, true, false}),
                         testing_support::NamedByLabel());

TEST_F(ShellAcrossFileSystems, TreesBeyondThePathLimitFailWithoutLosingAFile)
{
    // Forty folders of 200-character names make host paths twice as long as PATH_MAX.
    constexpr int Depth = 40;
    // Each level adds 201 characters with its separator, so 40 levels make 8040, against a
    // PATH_MAX of 4096 on Linux.
    const std::string name(200, 'n');
    const ChainCleanUp cleanUp({disk.Host("src"), memory.Host("dest"), disk.Host("copy")}, name);
    fs::create_directories(disk.Host("src"));
    MakeChain(disk.Host("src"), Depth, name);
    const std::u16string source = disk.Windows("src\\" + name);

    EXPECT_NE(Shell(FoCopy, {source}, disk.Windows("copy")), 0);
    EXPECT_EQ(ChainFiles(disk.Host("src"), name), std::vector<bool>(Depth, true));
    // The copy must fail only where it can go no further, so at least the upper levels have been
    // made.
    EXPECT_FALSE(ChainFiles(disk.Host("copy"), name).empty());

    // The destination is on the other file system, so the whole chain cannot be moved by one
    // rename, and the move meets the same limit as the copy.
    EXPECT_NE(Shell(FoMove, {source}, memory.Windows("dest")), 0);
    const std::vector<bool> kept = ChainFiles(disk.Host("src"), name);
    const std::vector<bool> arrived = ChainFiles(memory.Host("dest"), name);
    EXPECT_FALSE(arrived.empty());
    for (int level = 0; level < Depth; ++level) {
        const auto at = static_cast<std::size_t>(level);
        // Either list may be shorter than the chain, so the position is checked before each
        // look-up. A file in both places is accepted; one in neither is lost.
        EXPECT_TRUE((at < kept.size() && kept[at]) || (at < arrived.size() && arrived[at])) << "level " << level + 1;
    }
}

TEST(ShellMove, TreeThreeThousandDeepMovesInOneRename)
{
    TempDrive drive;
    // With two characters a level the deepest path has some 6000 characters, beyond PATH_MAX. The
    // move can succeed only by renaming the top without visiting what is below.
    constexpr int Depth = 3000;
    const ChainCleanUp cleanUp({drive.Host("src"), drive.Host("dest")});
    fs::create_directories(drive.Host("src"));
    MakeChain(drive.Host("src"), Depth);
    const ino_t inode = StatusOf(drive.Host("src/d")).st_ino;

    ASSERT_EQ(Shell(FoMove, {drive.Windows("src\\d")}, drive.Windows("dest")), 0);
    EXPECT_EQ(StatusOf(drive.Host("dest/d")).st_ino, inode);
    // Walks the result through descriptors, since no single path could reach the lowest levels.
    EXPECT_EQ(ChainFiles(drive.Host("dest")), std::vector<bool>(Depth, true));
    EXPECT_FALSE(Exists(drive.Host("src/d")));
}

}  // namespace
