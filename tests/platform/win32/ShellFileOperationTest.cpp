// The shell's copy and move into a folder: merges, wildcards, refusals, links as links, nothing lost.
#include "win32/FaultSeam.h"
#include "win32/FileAttributes.h"
#include "win32/ShellFileOperation.h"
#include "ParamLabel.h"

#include "Links.h"
#include "Attributes.h"
#include "ShellOperation.h"
#include "TempDrive.h"
#include "TreeSnapshot.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace win32;
using testing_support::Exists;
using testing_support::ReadFile;
using testing_support::Shell;
using testing_support::Snapshot;
using testing_support::TempDrive;
using testing_support::WriteFile;

std::string Name(unsigned function) { return function == FoMove ? "move" : "copy"; }

class ShellFunction : public testing::TestWithParam<unsigned> {};

TEST_P(ShellFunction, MergesIntoAFolderOfTheSameNameReplacingFilesAndKeepingTheOthers)
{
    TempDrive drive;
    WriteFile(drive.Host("src/pack/a.txt"), "new a");
    WriteFile(drive.Host("src/pack/sub/b.txt"), "new b");
    WriteFile(drive.Host("src/pack/fresh/d.txt"), "d");
    WriteFile(drive.Host("dest/pack/a.txt"), "old a");
    WriteFile(drive.Host("dest/pack/keep.txt"), "keep");
    WriteFile(drive.Host("dest/pack/sub/keep2.txt"), "keep2");

    ASSERT_EQ(Shell(GetParam(), {drive.Windows("src\\pack")}, drive.Windows("dest")), 0);
    EXPECT_EQ(ReadFile(drive.Host("dest/pack/a.txt")), "new a");
    EXPECT_EQ(ReadFile(drive.Host("dest/pack/sub/b.txt")), "new b");
    EXPECT_EQ(ReadFile(drive.Host("dest/pack/fresh/d.txt")), "d");
    EXPECT_EQ(ReadFile(drive.Host("dest/pack/keep.txt")), "keep");
    EXPECT_EQ(ReadFile(drive.Host("dest/pack/sub/keep2.txt")), "keep2");
    EXPECT_EQ(Exists(drive.Host("src/pack")), GetParam() == FoCopy);
}

TEST_P(ShellFunction, AWildcardTakesEveryEntryItMatchesHiddenOnesTooIntoANewFolder)
{
    TempDrive drive;
    WriteFile(drive.Host("src/a.txt"), "a");
    WriteFile(drive.Host("src/noextension"), "n");
    WriteFile(drive.Host("src/hidden.txt"), "h");
    ASSERT_TRUE(SetFileAttributesW(drive.Windows("src\\hidden.txt"), faHidden));
    WriteFile(drive.Host("src/sub/b.txt"), "b");
    const auto before = Snapshot(drive.Host("src"));

    ASSERT_EQ(Shell(GetParam(), {drive.Windows("src\\*.*")}, drive.Windows("new\\deep")), 0);
    EXPECT_EQ(Snapshot(drive.Host("new/deep")), before);
    EXPECT_EQ(testing_support::BesideArchive(GetFileAttributesW(drive.Windows("new\\deep\\hidden.txt"))), faHidden);
    EXPECT_EQ(fs::is_empty(drive.Host("src")), GetParam() == FoMove);
}

TEST_P(ShellFunction, LinksAreTakenAsLinksAndNeverFollowed)
{
    TAMBORELS_NEEDS_LINKS();
    TempDrive drive;
    WriteFile(drive.Host("outside/kept.txt"), "kept");
    fs::create_directory(drive.Host("src"));
    testing_support::MakeFolderLink(drive.Host("outside"), drive.Host("src/folderLink"));
    testing_support::MakeLink(drive.Host("outside/kept.txt"), drive.Host("src/fileLink"));

    ASSERT_EQ(Shell(GetParam(), {drive.Windows("src\\*")}, drive.Windows("dest")), 0);
    EXPECT_EQ(fs::read_symlink(drive.Host("dest/folderLink")), drive.Host("outside"));
    EXPECT_EQ(fs::read_symlink(drive.Host("dest/fileLink")), drive.Host("outside/kept.txt"));
    EXPECT_EQ(Snapshot(drive.Host("outside")).size(), 1u);
}

// A sibling whose name merely begins with the source's name is no place inside the source.
TEST_P(ShellFunction, IntoASiblingWhoseNameExtendsTheSourcesNameIsAllowed)
{
    TempDrive drive;
    WriteFile(drive.Host("Tamborels/a.txt"), "a");
    const auto before = Snapshot(drive.Host("Tamborels"));
    fs::create_directory(drive.Host("Tamborels2"));

    EXPECT_EQ(Shell(GetParam(), {drive.Windows("Tamborels")}, drive.Windows("Tamborels2")), 0);
    EXPECT_EQ(Snapshot(drive.Host("Tamborels2/Tamborels")), before);
    EXPECT_EQ(Exists(drive.Host("Tamborels")), GetParam() == FoCopy);
}

// A file where the destination has a folder of its name, or the other way round: that entry
// fails and stays where it was, the others still arrive.
TEST_P(ShellFunction, AClashFailsForThatEntryAloneAndLosesNothing)
{
    TempDrive drive;
    WriteFile(drive.Host("src/clash"), "a file");
    WriteFile(drive.Host("src/other.txt"), "other");
    WriteFile(drive.Host("dest/clash/inside.txt"), "a folder");

    EXPECT_NE(Shell(GetParam(), {drive.Windows("src\\*")}, drive.Windows("dest")), 0);
    EXPECT_EQ(ReadFile(drive.Host("src/clash")), "a file");
    EXPECT_EQ(ReadFile(drive.Host("dest/clash/inside.txt")), "a folder");
    EXPECT_EQ(ReadFile(drive.Host("dest/other.txt")), "other");
}

// Windows looks every source of the list up before it brings any: one that names nothing fails the
// whole operation, and neither the sources before it nor those after it arrive.
TEST_P(ShellFunction, AMissingSourceInTheListBringsNothing)
{
    TempDrive drive;
    WriteFile(drive.Host("src/first.txt"), "first");
    WriteFile(drive.Host("src/last.txt"), "last");
    fs::create_directory(drive.Host("dest"));
    const auto before = Snapshot(drive.Root());

    EXPECT_NE(Shell(GetParam(),
                    {drive.Windows("src\\first.txt"), drive.Windows("src\\missing.txt"),
                     drive.Windows("src\\last.txt")},
                    drive.Windows("dest")),
              0);
    EXPECT_EQ(Snapshot(drive.Root()), before);
}

// An empty list has nothing to bring: it succeeds, and not even the destination is made.
TEST_P(ShellFunction, AnEmptyListSucceedsAndChangesNothing)
{
    TempDrive drive;
    WriteFile(drive.Host("src/a.txt"), "a");
    const auto before = Snapshot(drive.Root());
    EXPECT_EQ(Shell(GetParam(), {}, drive.Windows("dest")), 0);
    EXPECT_EQ(Snapshot(drive.Root()), before);
}

// Two files that a volume gives one 64-bit index (ReFS) are told apart by their 128-bit ids: the one
// in the folder is replaced, not taken for the source itself.
TEST_P(ShellFunction, AFileThatSharesOnlyA64BitIndexWithTheSourceIsReplaced)
{
    TempDrive drive;
    WriteFile(drive.Host("src/a.txt"), "new a");
    WriteFile(drive.Host("dest/a.txt"), "old a");
    ASSERT_TRUE(ReportFileIndex(drive.Windows("src\\a.txt"), 42, FileId128{1}));
    ASSERT_TRUE(ReportFileIndex(drive.Windows("dest\\a.txt"), 42, FileId128{2}));

    const int result = Shell(GetParam(), {drive.Windows("src\\a.txt")}, drive.Windows("dest"));
    ClearReportedFileIndexes();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadFile(drive.Host("dest/a.txt")), "new a");
}

INSTANTIATE_TEST_SUITE_P(Functions, ShellFunction, testing::Values(FoMove, FoCopy),
                         [](const testing::TestParamInfo<unsigned>& item) { return Name(item.param); });

// Sources and destinations the shell refuses: it answers non-zero and nothing changes.
struct Refusal {
    const char* label;
    unsigned function;
    std::u16string from;
    std::u16string to;
};

void PrintTo(const Refusal& value, std::ostream* out) { *out << value.label; }

class ShellRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(ShellRefusal, FailsAndChangesNothing)
{
    TempDrive drive;
    WriteFile(drive.Host("pack/sub/file"), "file");
    WriteFile(drive.Host("afile"), "a file");
    const auto before = Snapshot(drive.Root());
    EXPECT_NE(Shell(GetParam().function, {drive.Windows() + GetParam().from}, drive.Windows() + GetParam().to), 0);
    EXPECT_EQ(Snapshot(drive.Root()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShellRefusal,
    testing::Values(Refusal{"missingSource", FoMove, u"missing", u"dest"},
                    Refusal{"patternMatchingNothing", FoCopy, u"pack\\*.none", u"dest"},
                    Refusal{"destinationIsAFile", FoMove, u"pack", u"afile"},
                    Refusal{"folderIntoItself", FoMove, u"pack", u"pack"},
                    Refusal{"folderBelowItself", FoCopy, u"pack", u"pack\\sub\\deeper"},
                    Refusal{"fileIntoItsOwnFolder", FoMove, u"pack\\sub\\file", u"pack\\sub"}),
    testing_support::NamedByLabel());

}  // namespace
