// File identities: one entry however its path is spelt or linked, two entries never alike, nothing where nothing is.
#include "win32/FileIdentity.h"

#include "win32/LastError.h"

#include "Links.h"
#include "TempDrive.h"

#include <gtest/gtest.h>

namespace {

using namespace win32;
using testing_support::TempDrive;
using testing_support::WriteFile;

TEST(FileIdentity, OneEntryHoweverItsPathIsSpelt)
{
    const TempDrive drive;
    WriteFile(drive.Host("folder/file.jpg"));
    WriteFile(drive.Host("folder/other.jpg"));

    const auto file = GetFileIdentityW(drive.Windows("folder\\file.jpg"));
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(GetFileIdentityW(drive.Windows("folder\\.\\..\\folder\\file.jpg")), file);
    EXPECT_EQ(GetFileIdentityW(drive.Windows("folder\\")), GetFileIdentityW(drive.Windows("folder\\file.jpg\\..\\..\\folder")));
    EXPECT_NE(GetFileIdentityW(drive.Windows("folder\\other.jpg")), file);
    EXPECT_NE(GetFileIdentityW(drive.Windows("folder")), file);
}

TEST(FileIdentity, ALinkLeadsToWhatItNames)
{
    TAMBORELS_NEEDS_LINKS();
    const TempDrive drive;
    WriteFile(drive.Host("real/file.jpg"));
    testing_support::MakeFolderLink(drive.Host("real"), drive.Host("link"));

    ASSERT_TRUE(GetFileIdentityW(drive.Windows("real")).has_value());
    EXPECT_EQ(GetFileIdentityW(drive.Windows("link")), GetFileIdentityW(drive.Windows("real")));
    EXPECT_EQ(GetFileIdentityW(drive.Windows("link\\file.jpg")), GetFileIdentityW(drive.Windows("real\\file.jpg")));
}

TEST(FileIdentity, NothingWhereNothingIs)
{
    const TempDrive drive;
    SetLastError(ErrorSuccess);
    EXPECT_FALSE(GetFileIdentityW(drive.Windows("missing.jpg")).has_value());
    EXPECT_EQ(GetLastError(), ErrorFileNotFound);
    EXPECT_FALSE(GetFileIdentityW(drive.Windows("missing\\file.jpg")).has_value());
    EXPECT_EQ(GetLastError(), ErrorPathNotFound);
}

}  // namespace
