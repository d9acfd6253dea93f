// Wide path pieces and the existence tests.
#include "tnt/TntSysUtils.h"
#include "ParamLabel.h"

#include "TempDrive.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using testing_support::PrintTo;

// Checks how wide paths are cut into pieces, how a trailing backslash is added or removed, and how
// files and folders are told apart. The first two work on text alone; the existence tests need
// real entries on a temporary drive. In each row of the table, folder and name joined give the
// path again, and so do bare name and extension for the name.
struct Pieces {
    const char* label;
    std::u16string path, name, folder, extension, bareName;
};

class PathPieces : public testing::TestWithParam<Pieces> {};

TEST_P(PathPieces, SplitAtTheLastBackslashOrColon)
{
    const Pieces& p = GetParam();
    EXPECT_EQ(WideExtractFileName(p.path), p.name);
    EXPECT_EQ(WideExtractFilePath(p.path), p.folder);
    EXPECT_EQ(WideExtractFileExt(p.path), p.extension);
    EXPECT_EQ(WideExtractFileNameWithoutExt(p.path), p.bareName);
}

// The extension starts at the last dot of the name, so a.b.c gives .c, while the dot in
// C:\dir.d\notes belongs to the folder and gives none. A name that begins with its only dot is all
// extension. A forward slash does not separate, so it stays in the name.
INSTANTIATE_TEST_SUITE_P(
    Paths, PathPieces,
    testing::Values(Pieces{"archive", u"C:\\Out\\pack.tar", u"pack.tar", u"C:\\Out\\", u".tar", u"pack"},
                    Pieces{"twoDots", u"C:\\Out\\a.b.c", u"a.b.c", u"C:\\Out\\", u".c", u"a.b"},
                    Pieces{"noExtension", u"C:\\Out\\notes", u"notes", u"C:\\Out\\", u"", u"notes"},
                    Pieces{"dottedFolder", u"C:\\dir.d\\notes", u"notes", u"C:\\dir.d\\", u"", u"notes"},
                    Pieces{"driveRelative", u"C:notes.txt", u"notes.txt", u"C:", u".txt", u"notes"},
                    Pieces{"folderOnly", u"C:\\Out\\", u"", u"C:\\Out\\", u"", u""},
                    Pieces{"slashIsNoDelimiter", u"a/b.txt", u"a/b.txt", u"", u".txt", u"a/b"},
                    Pieces{"bareName", u"plain", u"plain", u"", u"", u"plain"},
                    Pieces{"dotName", u".hidden", u".hidden", u"", u".hidden", u""},
                    Pieces{"empty", u"", u"", u"", u"", u""}),
    testing_support::NamedByLabel());

TEST(TrailingBackslash, IsAddedOnceAndRemovedOnce)
{
    EXPECT_EQ(WideIncludeTrailingBackslash(u""), u"\\");
    EXPECT_EQ(WideIncludeTrailingBackslash(u"D:\\a"), u"D:\\a\\");
    EXPECT_EQ(WideIncludeTrailingBackslash(u"D:\\a\\"), u"D:\\a\\");
    // A forward slash does not count as a trailing backslash, so one is added after it.
    EXPECT_EQ(WideIncludeTrailingBackslash(u"D:\\a/"), u"D:\\a/\\");
    // Only one backslash is taken off, even where two stand at the end.
    EXPECT_EQ(WideExcludeTrailingBackslash(u"D:\\a\\\\"), u"D:\\a\\");
    EXPECT_EQ(WideExcludeTrailingBackslash(u"D:\\a"), u"D:\\a");
    EXPECT_EQ(WideExcludeTrailingBackslash(u""), u"");
}

TEST(Existence, FilesAreNotFoldersAndFoldersAreNotFiles)
{
    testing_support::TempDrive drive;
    testing_support::WriteFile(drive.Host("dir/file.txt"));
    // The link points to a folder and must be reported as one, just like its target.
    std::filesystem::create_directory_symlink(drive.Host("dir"), drive.Host("link"));

    EXPECT_TRUE(WideFileExists(drive.Windows("dir\\file.txt")));
    EXPECT_FALSE(WideFileExists(drive.Windows("dir")));
    EXPECT_FALSE(WideFileExists(drive.Windows("dir\\missing.txt")));
    EXPECT_FALSE(WideFileExists(u""));

    EXPECT_TRUE(WideDirectoryExists(drive.Windows("dir")));
    EXPECT_TRUE(WideDirectoryExists(drive.Windows("dir\\")));
    EXPECT_TRUE(WideDirectoryExists(drive.Windows("link")));
    EXPECT_FALSE(WideDirectoryExists(drive.Windows("dir\\file.txt")));
    EXPECT_FALSE(WideDirectoryExists(drive.Windows("missing")));
    EXPECT_FALSE(WideDirectoryExists(u"\\\\server\\share"));
}

}  // namespace
