// Held files on Linux hosts: a permission refusal of the host is no holder's and fails at once; the seam's denial still stands for a Windows holder.
#include "win32/HeldFiles.h"

#include "win32/FaultSeam.h"
#include "win32/FileOperations.h"
#include "win32/Folders.h"
#include "win32/LastError.h"
#include "win32/ShellFileOperation.h"

#include "ParamLabel.h"
#include "RecordingWaiter.h"
#include "ShellOperation.h"
#include "TempDrive.h"
#include "posix/ModesEnforced.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

namespace fs = std::filesystem;
using namespace win32;
using testing_support::RecordingWaiter;
using testing_support::TempDrive;
using testing_support::WriteFile;

class PermissionRefusal : public testing::Test {
protected:
    PermissionRefusal()
    {
        WriteFile(drive.Host("plain.jpg"));
        WriteFile(drive.Host("closed/inside.jpg"));
        fs::create_directory(drive.Host("closed/sub"));
        fs::permissions(drive.Host("closed"), fs::perms::owner_read | fs::perms::owner_exec);
        previous_ = SetHeldFileWaiter(&waiter);
    }
    ~PermissionRefusal() override
    {
        SetHeldFileWaiter(previous_);
        FailNextCalls(FileService::Move, 0, ErrorSuccess);
    }

    TempDrive drive;
    RecordingWaiter waiter;

private:
    HeldFileWaiter* previous_ = nullptr;
};

// A folder whose modes refuse the change: no holder is behind it, and none lets go.
TEST_F(PermissionRefusal, OfTheHostFailsAtOnceWithAccessDenied)
{
    const struct {
        const char* label;
        std::function<bool()> call;
        bool setsLastError = true;  // the shell answers with its result alone
    } cases[] = {
        {"moveIntoIt", [&] { return MoveFileW(drive.Windows("plain.jpg"), drive.Windows("closed\\plain.jpg")); }},
        {"moveOutOfIt", [&] { return MoveFileW(drive.Windows("closed\\inside.jpg"), drive.Windows("out.jpg")); }},
        {"copyIntoIt", [&] { return CopyFileW(drive.Windows("plain.jpg"), drive.Windows("closed\\copy.jpg"), false); }},
        {"deleteInIt", [&] { return DeleteFileW(drive.Windows("closed\\inside.jpg")); }},
        {"removeAFolderInIt", [&] { return RemoveDirectoryW(drive.Windows("closed\\sub")); }},
        {"shellMoveIntoIt",
         [&] { return testing_support::Shell(FoMove, {drive.Windows("plain.jpg")}, drive.Windows("closed")) == 0; },
         false},
    };
    const testing_support::ModesEnforced modes;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        waiter.Clear();
        SetLastError(ErrorSuccess);

        EXPECT_FALSE(c.call());

        if (c.setsLastError) {
            EXPECT_EQ(GetLastError(), ErrorAccessDenied);
        }
        EXPECT_TRUE(waiter.pauses.empty());
        EXPECT_TRUE(waiter.stillHeld.empty());
    }
    EXPECT_TRUE(fs::exists(drive.Host("plain.jpg")));
    EXPECT_TRUE(fs::exists(drive.Host("closed/inside.jpg")));
}

// The seam's denial stands for a holder of Windows on this host too, where the modes allow the move.
TEST_F(PermissionRefusal, PlantedByTheSeamIsWaitedOut)
{
    const testing_support::ModesEnforced modes;
    FailNextCalls(FileService::Move, 2, ErrorAccessDenied);

    EXPECT_TRUE(MoveFileW(drive.Windows("plain.jpg"), drive.Windows("moved.jpg")));

    EXPECT_EQ(waiter.errors, (std::vector<DWORD>{ErrorAccessDenied, ErrorAccessDenied}));
}

}  // namespace
