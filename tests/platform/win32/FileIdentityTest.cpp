// File identities: one entry however its path is spelt or linked, two entries never alike, nothing where nothing is.
#include "win32/FileIdentity.h"

#include "win32/FaultSeam.h"
#include "win32/LastError.h"

#include "Links.h"
#include "TempDrive.h"

#include <gtest/gtest.h>

namespace {

using namespace win32;
using testing_support::TempDrive;
using testing_support::WriteFile;

// Different spellings must resolve to one identity, while a neighbour file and the containing
// folder must each have another.
TEST(FileIdentity, OneEntryHoweverItsPathIsSpelt)
{
    const TempDrive drive;
    WriteFile(drive.Host("folder/file.jpg"));
    WriteFile(drive.Host("folder/other.jpg"));

    const auto file = GetFileIdentityW(drive.Windows("folder\\file.jpg"));
    ASSERT_TRUE(file.has_value());
    EXPECT_TRUE(SameFile(GetFileIdentityW(drive.Windows("folder\\.\\..\\folder\\file.jpg")), file));
    // The second path steps up out of a file: "folder\file.jpg\.." is "folder", the next ".." is
    // the drive's folder, and "folder" leads down again. This works only if the dots are resolved
    // in the text, as Windows does, before the path reaches a host that would refuse to go through
    // a file.
    EXPECT_TRUE(SameFile(GetFileIdentityW(drive.Windows("folder\\")),
                         GetFileIdentityW(drive.Windows("folder\\file.jpg\\..\\..\\folder"))));
    EXPECT_FALSE(SameFile(GetFileIdentityW(drive.Windows("folder\\other.jpg")), file));
    EXPECT_FALSE(SameFile(GetFileIdentityW(drive.Windows("folder")), file));
}

// Unlike GetFileAttributesW, which reads the link itself, an identity is that of the entry at the
// link's end, also when the link is a folder in the middle of the path.
TEST(FileIdentity, ALinkLeadsToWhatItNames)
{
    TAMBORELS_NEEDS_LINKS();
    const TempDrive drive;
    WriteFile(drive.Host("real/file.jpg"));
    testing_support::MakeFolderLink(drive.Host("real"), drive.Host("link"));

    ASSERT_TRUE(GetFileIdentityW(drive.Windows("real")).has_value());
    EXPECT_TRUE(SameFile(GetFileIdentityW(drive.Windows("link")), GetFileIdentityW(drive.Windows("real"))));
    EXPECT_TRUE(SameFile(GetFileIdentityW(drive.Windows("link\\file.jpg")), GetFileIdentityW(drive.Windows("real\\file.jpg"))));
}

TEST(FileIdentity, NothingWhereNothingIs)
{
    const TempDrive drive;
    // Cleared first, so that the code checked below must come from the failed call and not from
    // earlier work.
    SetLastError(ErrorSuccess);
    EXPECT_FALSE(GetFileIdentityW(drive.Windows("missing.jpg")).has_value());
    EXPECT_EQ(GetLastError(), ErrorFileNotFound);
    // Here the parent folder is missing too, and that is told apart from a missing last name by
    // another error code.
    EXPECT_FALSE(GetFileIdentityW(drive.Windows("missing\\file.jpg")).has_value());
    EXPECT_EQ(GetLastError(), ErrorPathNotFound);
}

// Identities as volumes give them: 128-bit ids where the volume has them, 64-bit indexes where not.
TEST(FileIdentity, SameFileOnlyWhereTheVolumeTellsItForSure)
{
    // The two ids differ in the third element only, so a comparison that stopped early would take
    // them for one.
    const FileId128 first{1, 2, 3};
    const FileId128 second{1, 2, 4};
    const FileId128 zero{};
    // Each identity is volume, 64-bit index, 128-bit id. The volumes must agree; then the 128-bit
    // ids decide if both sides have one, so indexes 42 and 43 with one id are the same file. The
    // indexes decide only if neither side has an id. A deciding number of zero identifies nothing,
    // and an id on one side only is no match.
    const struct {
        const char* label;
        FileIdentity one, other;
        bool same;
    } cases[] = {
        {"one 128-bit id", {7, 42, first}, {7, 42, first}, true},
        {"one 128-bit id, two 64-bit indexes", {7, 42, first}, {7, 43, first}, true},
        {"one 64-bit index, two 128-bit ids (ReFS)", {7, 42, first}, {7, 42, second}, false},
        {"one 128-bit id on two volumes", {7, 42, first}, {8, 42, first}, false},
        {"a 128-bit id of zero, to itself", {7, 42, zero}, {7, 42, zero}, false},
        {"one 64-bit index, no 128-bit ids", {7, 42, std::nullopt}, {7, 42, std::nullopt}, true},
        {"two 64-bit indexes", {7, 42, std::nullopt}, {7, 43, std::nullopt}, false},
        {"a 64-bit index of zero, to itself (FAT)", {7, 0, std::nullopt}, {7, 0, std::nullopt}, false},
        {"a 128-bit id and none", {7, 42, first}, {7, 42, std::nullopt}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SameFile(c.one, c.other), c.same) << c.label;
        // Swapping the sides must not change the answer, which matters for the mixed case where
        // only one side has a 128-bit id.
        EXPECT_EQ(SameFile(c.other, c.one), c.same) << c.label << ", the other way";
    }
    EXPECT_FALSE(SameFile(std::optional<FileIdentity>(), std::optional<FileIdentity>())) << "nothing is no file";
}

// Files as a volume numbers them, through the seam: the same on every host as on Windows.
class RenumberedFiles : public testing::Test {
protected:
    RenumberedFiles()
    {
        WriteFile(drive_.Host("a.jpg"));
        WriteFile(drive_.Host("b.jpg"));
    }
    // Reported numbers are kept outside the fixture, so they are cleared here, or a later test
    // could read them.
    ~RenumberedFiles() override { ClearReportedFileIndexes(); }

    std::optional<FileIdentity> Of(const char* name) const { return GetFileIdentityW(drive_.Windows(name)); }
    // ASSERT_TRUE needs a function that returns void, and a failure leaves only Report: the
    // calling test runs on, with the failure recorded.
    void Report(const char* name, std::uint64_t index, const std::optional<FileId128>& id) const
    {
        ASSERT_TRUE(ReportFileIndex(drive_.Windows(name), index, id)) << name;
    }

private:
    const TempDrive drive_;
};

// Comparing the indexes alone would take these for one file. The second check shows that the
// numbers are usable: a.jpg still matches itself.
TEST_F(RenumberedFiles, TwoFilesWithOneIndexButTwo128BitIdsAreTwo)
{
    Report("a.jpg", 42, FileId128{1});
    Report("b.jpg", 42, FileId128{2});
    EXPECT_FALSE(SameFile(Of("a.jpg"), Of("b.jpg")));
    EXPECT_TRUE(SameFile(Of("a.jpg"), Of("a.jpg")));
}

// The row with index 42 and an id of zero shows that a zero id does not fall back to the index,
// although 42 would match.
TEST_F(RenumberedFiles, AFileWithAnIndexOfZeroIsNotEvenItself)
{
    const struct {
        const char* label;
        std::uint64_t index;
        std::optional<FileId128> id;
    } cases[] = {{"64-bit index of zero", 0, std::nullopt}, {"128-bit id of zero", 42, FileId128{}}};
    for (const auto& c : cases) {
        Report("a.jpg", c.index, c.id);
        EXPECT_FALSE(SameFile(Of("a.jpg"), Of("a.jpg"))) << c.label;
        // With the reported numbers gone the same file matches itself again, which shows that the
        // zero alone caused the mismatch.
        ClearReportedFileIndexes();
        EXPECT_TRUE(SameFile(Of("a.jpg"), Of("a.jpg"))) << c.label << ": its own numbers again";
    }
}

}  // namespace
