// Whether a holder would refuse a move now: every entry nobody holds can be moved, a holder that shares no
// deletion refuses where holders keep files in place, a short-lived one is waited out, and nothing changes.
#include "win32/MoveCheck.h"

#include "win32/FaultSeam.h"
#include "win32/FileAttributes.h"
#include "win32/FileOperations.h"
#include "win32/HeldFiles.h"
#include "win32/LastError.h"

#include "FileHolder.h"
#include "Links.h"
#include "TempDrive.h"
#include "TreeSnapshot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace win32;
using testing_support::FileHolder;
using testing_support::HoldersKeepFilesInPlace;
using testing_support::Snapshot;
using testing_support::TempDrive;
using testing_support::WriteFile;

class MoveCheck : public testing::Test {
protected:
    void TearDown() override { FailNextCalls(FileService::MoveCheck, 0, ErrorSuccess); }

    TempDrive drive;
};

// Files of every attribute, folders empty or full, and links of each kind, themselves: none is held,
// so each could be renamed; a read-only entry too, as Windows renames it. Asking changes nothing.
TEST_F(MoveCheck, IsTrueForEveryEntryThatNobodyHoldsAndChangesNothing)
{
    WriteFile(drive.Host("plain.jpg"), "plain");
    WriteFile(drive.Host("readonly.jpg"), "kept");
    ASSERT_TRUE(SetFileAttributesW(drive.Windows("readonly.jpg"), faReadOnly));
    WriteFile(drive.Host("hidden.jpg"), "hidden");
    ASSERT_TRUE(SetFileAttributesW(drive.Windows("hidden.jpg"), faHidden | faSysFile));
    fs::create_directory(drive.Host("empty"));
    WriteFile(drive.Host("Masks/mask.jpg"), "mask");
    fs::create_directory(drive.Host("locked"));
    ASSERT_TRUE(SetFileAttributesW(drive.Windows("locked"), faReadOnly));
    std::vector<const char*> names = {"plain.jpg", "readonly.jpg", "hidden.jpg", "empty", "Masks", "Masks\\mask.jpg",
                                      "locked"};
    if (testing_support::LinksAvailable()) {
        testing_support::MakeLink(drive.Host("plain.jpg"), drive.Host("toAFile"));
        testing_support::MakeFolderLink(drive.Host("Masks"), drive.Host("toAFolder"));
        testing_support::MakeLink(drive.Host("nowhere"), drive.Host("dangling"));
        names.insert(names.end(), {"toAFile", "toAFolder", "dangling"});
    }
    const auto before = Snapshot(drive.Root());
    for (const char* name : names) {
        SetLastError(ErrorFileNotFound);
        EXPECT_TRUE(CanMoveNow(drive.Windows(name))) << name << ": " << GetLastError();
    }
    EXPECT_EQ(Snapshot(drive.Root()), before);
    ASSERT_TRUE(SetFileAttributesW(drive.Windows("locked"), faNormal));
}

TEST_F(MoveCheck, FailsWithThePathsErrorForAMissingEntry)
{
    WriteFile(drive.Host("file.jpg"));
    const struct {
        WideString path;
        DWORD error;
    } cases[] = {
        {drive.Windows("missing.jpg"), ErrorFileNotFound},
        {drive.Windows("missing\\file.jpg"), ErrorPathNotFound},
        {drive.Windows("file.jpg\\below.jpg"), ErrorPathNotFound},
        {u"", ErrorPathNotFound},
    };
    for (const auto& [path, error] : cases) {
        SetLastError(ErrorSuccess);
        EXPECT_FALSE(CanMoveNow(path)) << testing::PrintToString(path);
        EXPECT_EQ(GetLastError(), error) << testing::PrintToString(path);
    }
}

// A holder that shares every access lets the file move on every host; one that shares nothing keeps
// it in place where holders do (Windows, and Wine, which keeps share modes between its programs). The
// answer is MoveFileW's own: it fails as the check did, or the move it foretold goes through.
TEST_F(MoveCheck, TellsWhatAMoveOfAHeldFileWouldMeet)
{
    for (const bool sharesNothing : {false, true}) {
        SCOPED_TRACE(sharesNothing ? "a holder sharing nothing" : "a holder sharing everything");
        WriteFile(drive.Host("held.jpg"), "held");
        FileHolder holder(drive.Host("held.jpg"), {.sharesNothing = sharesNothing, .letsGoAfter = std::nullopt});
        const bool refused = sharesNothing && HoldersKeepFilesInPlace();

        SetLastError(ErrorSuccess);
        EXPECT_EQ(CanMoveNow(drive.Windows("held.jpg")), !refused);
        if (refused) {
            EXPECT_EQ(GetLastError(), ErrorSharingViolation);
        }
        SetLastError(ErrorSuccess);
        EXPECT_EQ(MoveFileW(drive.Windows("held.jpg"), drive.Windows("moved.jpg")), !refused);
        if (refused) {
            EXPECT_EQ(GetLastError(), ErrorSharingViolation);
        }
        EXPECT_EQ(fs::exists(drive.Host("held.jpg")), refused);

        holder.Release();
        fs::remove(drive.Host("held.jpg"));
        fs::remove(drive.Host("moved.jpg"));
    }
}

// Only the folder itself is asked about: a file in it that a holder keeps in place leaves the folder's
// own answer as it is, and the caller asks about that file.
TEST_F(MoveCheck, TriesAFolderAloneNotTheFilesInIt)
{
    WriteFile(drive.Host("Masks/mask.jpg"), "mask");
    const FileHolder holder(drive.Host("Masks/mask.jpg"), {.sharesNothing = true, .letsGoAfter = std::nullopt});
    EXPECT_TRUE(CanMoveNow(drive.Windows("Masks"))) << GetLastError();
    EXPECT_EQ(CanMoveNow(drive.Windows("Masks\\mask.jpg")), !HoldersKeepFilesInPlace());
}

// A waiter that sleeps each pause it is asked for, as the setup's own does, and writes down the errors.
class SleepingWaiter : public HeldFileWaiter {
public:
    bool WaitBeforeRetry(const WideString&, DWORD error, DWORD pauseMs) override
    {
        errors.push_back(error);
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        return true;
    }
    void StillHeld(const WideString&, DWORD) override { stillHeld = true; }

    std::vector<DWORD> errors;
    bool stillHeld = false;
};

// A scanner that holds the file for a moment, sharing nothing, is waited out where it keeps the file
// in place; where nothing does, nothing is waited for.
TEST_F(MoveCheck, WaitsOutAHolderThatLetsGoSoon)
{
    WriteFile(drive.Host("scanned.jpg"), "scanned");
    SleepingWaiter waiter;
    const HeldFileWaiterScope waiting(&waiter);
    const FileHolder holder(drive.Host("scanned.jpg"),
                            {.sharesNothing = true, .letsGoAfter = std::chrono::milliseconds(400)});

    EXPECT_TRUE(CanMoveNow(drive.Windows("scanned.jpg"))) << GetLastError();
    if (HoldersKeepFilesInPlace()) {
        EXPECT_FALSE(waiter.errors.empty());
        EXPECT_EQ(waiter.errors, std::vector<DWORD>(waiter.errors.size(), ErrorSharingViolation));
    } else {
        EXPECT_TRUE(waiter.errors.empty());
    }
    EXPECT_FALSE(waiter.stillHeld);
}

// The seam's refusals stand for a holder on every host: the check fails with them before the host is
// asked, only for as many calls as were planted, and no other service is touched.
TEST_F(MoveCheck, FailsAsPlantedOnEveryHost)
{
    WriteFile(drive.Host("file.jpg"));
    FailNextCalls(FileService::MoveCheck, 2, ErrorSharingViolation);
    for (int call = 0; call < 2; ++call) {
        SetLastError(ErrorSuccess);
        EXPECT_FALSE(CanMoveNow(drive.Windows("file.jpg"))) << call;
        EXPECT_EQ(GetLastError(), ErrorSharingViolation) << call;
    }
    EXPECT_TRUE(CanMoveNow(drive.Windows("file.jpg")));

    FailNextCalls(FileService::MoveCheck, 1, ErrorAccessDenied);
    EXPECT_TRUE(MoveFileW(drive.Windows("file.jpg"), drive.Windows("moved.jpg"))) << "the move is not the check";
    EXPECT_FALSE(CanMoveNow(drive.Windows("moved.jpg")));
    EXPECT_EQ(GetLastError(), ErrorAccessDenied);
    EXPECT_TRUE(fs::exists(drive.Host("moved.jpg")));
}

}  // namespace
