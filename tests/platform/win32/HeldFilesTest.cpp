// Short-lived holders waited out: a failure a holder causes is tried again after each pause the waiter grants; any other fails at once.
#include "win32/HeldFiles.h"

#include "win32/ExclusiveOpen.h"
#include "win32/FaultSeam.h"
#include "win32/FileAttributes.h"
#include "win32/FileOperations.h"
#include "win32/Folders.h"
#include "win32/LastError.h"
#include "win32/MoveCheck.h"
#include "win32/ShellFileOperation.h"

#include "ParamLabel.h"
#include "RecordingWaiter.h"
#include "ShellOperation.h"
#include "TempDrive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <numeric>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace win32;
using testing_support::PrintTo;
using testing_support::RecordingWaiter;
using testing_support::TempDrive;
using testing_support::WriteFile;

constexpr FileService AllServices[] = {FileService::Move,         FileService::Copy,          FileService::Delete,
                                       FileService::RemoveFolder, FileService::OpenExclusive, FileService::MoveCheck,
                                       FileService::Read};

class HeldFilesTest : public testing::Test {
protected:
    void SetUp() override { previous_ = SetHeldFileWaiter(&waiter); }
    void TearDown() override
    {
        SetHeldFileWaiter(previous_);
        for (const FileService service : AllServices) FailNextCalls(service, 0, ErrorSuccess);
    }

    std::vector<DWORD> Schedule(std::size_t retries) const
    {
        return {std::begin(HeldFilePauses), std::begin(HeldFilePauses) + static_cast<std::ptrdiff_t>(retries)};
    }

    TempDrive drive;
    RecordingWaiter waiter;

private:
    HeldFileWaiter* previous_ = nullptr;
};

// One service: what it is asked on a drive that `prepare` made, and whether its work was done.
struct ServiceCase {
    const char* label;
    FileService service;
    void (*prepare)(const TempDrive& drive);
    bool (*call)(const TempDrive& drive);
    bool (*done)(const TempDrive& drive);  // null: the service changes nothing
    bool setsLastError = true;             // the shell answers with its result alone
};

void OneFile(const TempDrive& drive) { WriteFile(drive.Host("held.jpg"), "held"); }
void EmptyFolder(const TempDrive& drive) { fs::create_directory(drive.Host("held")); }

const ServiceCase Services[] = {
    {"move", FileService::Move, OneFile,
     [](const TempDrive& d) { return MoveFileW(d.Windows("held.jpg"), d.Windows("moved.jpg")); },
     [](const TempDrive& d) { return fs::exists(d.Host("moved.jpg")) && !fs::exists(d.Host("held.jpg")); }},
    {"replacingMove", FileService::Move, OneFile,
     [](const TempDrive& d) {
         return MoveFileExW(d.Windows("held.jpg"), d.Windows("moved.jpg"), MovefileReplaceExisting);
     },
     [](const TempDrive& d) { return fs::exists(d.Host("moved.jpg")) && !fs::exists(d.Host("held.jpg")); }},
    {"copy", FileService::Copy, OneFile,
     [](const TempDrive& d) { return CopyFileW(d.Windows("held.jpg"), d.Windows("copy.jpg"), false); },
     [](const TempDrive& d) { return fs::exists(d.Host("copy.jpg")); }},
    {"delete", FileService::Delete, OneFile, [](const TempDrive& d) { return DeleteFileW(d.Windows("held.jpg")); },
     [](const TempDrive& d) { return !fs::exists(d.Host("held.jpg")); }},
    {"removeFolder", FileService::RemoveFolder, EmptyFolder,
     [](const TempDrive& d) { return RemoveDirectoryW(d.Windows("held")); },
     [](const TempDrive& d) { return !fs::exists(d.Host("held")); }},
    {"openExclusively", FileService::OpenExclusive, OneFile,
     [](const TempDrive& d) { return CanOpenExclusively(d.Windows("held.jpg")); }, nullptr},
    {"moveCheck", FileService::MoveCheck, OneFile, [](const TempDrive& d) { return CanMoveNow(d.Windows("held.jpg")); },
     nullptr},
    {"shellMove", FileService::Move, OneFile,
     [](const TempDrive& d) { return testing_support::Shell(FoMove, {d.Windows("held.jpg")}, d.Windows("into")) == 0; },
     [](const TempDrive& d) { return fs::exists(d.Host("into/held.jpg")) && !fs::exists(d.Host("held.jpg")); },
     false},
};

// How long the holder holds on: for one try, for three, for good.
struct HoldCase {
    const char* label;
    int failures;
};

constexpr HoldCase Holds[] = {{"heldForOneTry", 1}, {"heldForThreeTries", 3}, {"heldForGood", 100}};

class HeldService : public HeldFilesTest, public testing::WithParamInterface<std::tuple<ServiceCase, HoldCase>> {};

TEST_P(HeldService, IsTriedAgainAfterEachPauseUntilTheHolderLetsGo)
{
    const auto& [service, hold] = GetParam();
    service.prepare(drive);
    FailNextCalls(service.service, hold.failures, ErrorSharingViolation);

    const bool succeeded = service.call(drive);
    const DWORD error = GetLastError();

    const std::size_t retries = std::min<std::size_t>(hold.failures, std::size(HeldFilePauses));
    const bool letGo = hold.failures <= static_cast<int>(std::size(HeldFilePauses));
    EXPECT_EQ(succeeded, letGo);
    if (service.done != nullptr) {
        EXPECT_EQ(service.done(drive), letGo);
    }
    if (!letGo && service.setsLastError) {
        EXPECT_EQ(error, ErrorSharingViolation);
    }
    EXPECT_EQ(waiter.pauses, Schedule(retries));
    EXPECT_EQ(waiter.errors, std::vector<DWORD>(retries, ErrorSharingViolation));
    for (const WideString& path : waiter.paths) EXPECT_TRUE(path.ends_with(u"held.jpg") || path.ends_with(u"held"));
    EXPECT_EQ(waiter.stillHeld.size(), letGo ? 0u : 1u) << "the waiter hears of an entry held past the schedule";
}

INSTANTIATE_TEST_SUITE_P(Services, HeldService, testing::Combine(testing::ValuesIn(Services), testing::ValuesIn(Holds)),
                         [](const testing::TestParamInfo<std::tuple<ServiceCase, HoldCase>>& item) {
                             return std::string(std::get<0>(item.param).label) + "_" + std::get<1>(item.param).label;
                         });

// Failures that no short-lived holder causes fail at once; access denied on a plain file, a
// deletion still pending, or a folder that stays full of files, are waited for; a folder that cannot be listed, or shows no
// file (its entries deeper than a path can name), is not, as nothing shows that its content is
// going; with no waiter set, nothing is.
TEST_F(HeldFilesTest, OnlyWhatAHolderCausesIsWaitedFor)
{
    WriteFile(drive.Host("plain.jpg"));
    WriteFile(drive.Host("locked.jpg"));
    ASSERT_TRUE(SetFileAttributesW(drive.Windows("locked.jpg"), faReadOnly));
    WriteFile(drive.Host("full/inside.jpg"));
    fs::create_directory(drive.Host("shows-nothing"));
    WriteFile(drive.Host("other.jpg"));
    WriteFile(drive.Host("pending.jpg"));
    WriteFile(drive.Host("onto.jpg"));
    WriteFile(drive.Host("copied.jpg"));
    WriteFile(drive.Host("pending-copy.jpg"));
    fs::create_directory(drive.Host("emptied"));

    const struct {
        const char* label;
        FileService service;
        DWORD injected;  // ErrorSuccess: the host's own failure
        std::function<bool()> call;
        bool succeeds;
        std::size_t retries;
        DWORD error;
    } cases[] = {
        {"missing", FileService::Move, ErrorFileNotFound,
         [&] { return MoveFileW(drive.Windows("plain.jpg"), drive.Windows("x.jpg")); }, false, 0, ErrorFileNotFound},
        {"accessDeniedOnAReadOnlyFile", FileService::Delete, ErrorAccessDenied,
         [&] { return DeleteFileW(drive.Windows("locked.jpg")); }, false, 0, ErrorAccessDenied},
        {"folderNotEmptyWhenAFileIsDeleted", FileService::Delete, ErrorDirNotEmpty,
         [&] { return DeleteFileW(drive.Windows("plain.jpg")); }, false, 0, ErrorDirNotEmpty},
        {"aFolderThatStaysFull", FileService::RemoveFolder, ErrorSuccess,
         [&] { return RemoveDirectoryW(drive.Windows("full")); }, false, std::size(HeldFilePauses), ErrorDirNotEmpty},
        {"aFolderThatCannotBeListed", FileService::RemoveFolder, ErrorDirNotEmpty,
         [&] { return RemoveDirectoryW(drive.Windows("unlisted")); }, false, 0, ErrorDirNotEmpty},
        {"aFolderThatShowsNoFile", FileService::RemoveFolder, ErrorDirNotEmpty,
         [&] { return RemoveDirectoryW(drive.Windows("shows-nothing")); }, false, 0, ErrorDirNotEmpty},
        {"aReplacingMoveOntoAReadOnlyFile", FileService::Move, ErrorAccessDenied,
         [&] { return MoveFileExW(drive.Windows("other.jpg"), drive.Windows("locked.jpg"), MovefileReplaceExisting); },
         false, 0, ErrorAccessDenied},
        {"anInUseTestRefusedByPermission", FileService::OpenExclusive, ErrorAccessDenied,
         [&] { return CanOpenExclusively(drive.Windows("other.jpg")); }, false, 0, ErrorAccessDenied},
        {"aDeleteAimedAtAFolder", FileService::Delete, ErrorAccessDenied,
         [&] { return DeleteFileW(drive.Windows("full")); }, false, 0, ErrorAccessDenied},
        {"aLockViolation", FileService::Move, ErrorLockViolation,
         [&] { return MoveFileW(drive.Windows("other.jpg"), drive.Windows("unlocked.jpg")); }, true, 1, ErrorSuccess},
        {"aMoveCheckOfAFolderDeniedAccess", FileService::MoveCheck, ErrorAccessDenied,
         [&] { return CanMoveNow(drive.Windows("full")); }, true, 1, ErrorSuccess},
        {"accessDeniedOnAPlainFile", FileService::Delete, ErrorAccessDenied,
         [&] { return DeleteFileW(drive.Windows("plain.jpg")); }, true, 1, ErrorSuccess},
        // Windows keeps a file that was deleted while another program held it open until that
        // program lets go; Linux and Wine let its name go at once, so the seam makes it up.
        {"aDeletionStillPending", FileService::Delete, ErrorDeletePending,
         [&] { return DeleteFileW(drive.Windows("pending.jpg")); }, true, 1, ErrorSuccess},
        {"aReplacingMoveThatMeetsADeletionStillPending", FileService::Move, ErrorDeletePending,
         [&] { return MoveFileExW(drive.Windows("onto.jpg"), drive.Windows("gone.jpg"), MovefileReplaceExisting); },
         true, 1, ErrorSuccess},
        {"aFolderStillBeingDeleted", FileService::RemoveFolder, ErrorDeletePending,
         [&] { return RemoveDirectoryW(drive.Windows("emptied")); }, true, 1, ErrorSuccess},
        // Win32 itself tells a file pending deletion as access denied (its NT status, delete
        // pending, maps to that), while the file's attributes still read: so it is waited for.
        {"aCopyOntoADeletionStillPendingAsWin32TellsIt", FileService::Copy, ErrorAccessDenied,
         [&] { return CopyFileW(drive.Windows("copied.jpg"), drive.Windows("pending-copy.jpg"), false); }, true, 1,
         ErrorSuccess},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        waiter.Clear();
        if (c.injected != ErrorSuccess) FailNextCalls(c.service, 1, c.injected);
        EXPECT_EQ(c.call(), c.succeeds);
        if (!c.succeeds) {
            EXPECT_EQ(GetLastError(), c.error);
        }
        EXPECT_EQ(waiter.pauses, Schedule(c.retries));
        FailNextCalls(c.service, 0, ErrorSuccess);
    }
    EXPECT_FALSE(fs::exists(drive.Host("plain.jpg")));
    EXPECT_TRUE(fs::exists(drive.Host("unlocked.jpg")));

    SetHeldFileWaiter(nullptr);
    waiter.Clear();
    WriteFile(drive.Host("plain.jpg"));
    FailNextCalls(FileService::Move, 1, ErrorSharingViolation);
    EXPECT_FALSE(MoveFileW(drive.Windows("plain.jpg"), drive.Windows("x.jpg"))) << "no waiter: Win32's own answer";
    EXPECT_EQ(GetLastError(), ErrorSharingViolation);
    EXPECT_TRUE(waiter.pauses.empty());
    SetHeldFileWaiter(&waiter);
}

// The schedule as documented: seven more tries over about ten seconds. Its last try comes after
// all of its pauses, so a holder that lets go after nine seconds is still waited out.
TEST_F(HeldFilesTest, TheLastPauseWaitsOutAHolderThatLetsGoAfterNineSeconds)
{
    WriteFile(drive.Host("held.jpg"));
    FailNextCalls(FileService::Move, 7, ErrorSharingViolation);

    EXPECT_TRUE(MoveFileW(drive.Windows("held.jpg"), drive.Windows("moved.jpg")));

    EXPECT_EQ(waiter.pauses.size(), 7u);
    const DWORD waited = std::accumulate(waiter.pauses.begin(), waiter.pauses.end(), DWORD{0});
    EXPECT_GE(waited, 9000u);
    EXPECT_LE(waited, 10000u);
    EXPECT_TRUE(waiter.stillHeld.empty());
}

// A waiter that waits no more ends the tries at once, with the holder's error: the holder here lets
// go at the very try that a wait refused would have led to. The entry was not held past the
// schedule, and the waiter hears nothing of it.
TEST_F(HeldFilesTest, AWaiterThatWaitsNoMoreEndsTheTriesWithTheHoldersError)
{
    WriteFile(drive.Host("held.jpg"));
    for (const std::size_t grants : {0u, 2u}) {
        SCOPED_TRACE(testing::Message() << grants << " waits granted");
        waiter.Clear();
        waiter.grants = grants;
        FailNextCalls(FileService::Move, static_cast<int>(grants) + 1, ErrorSharingViolation);

        EXPECT_FALSE(MoveFileW(drive.Windows("held.jpg"), drive.Windows("moved.jpg")));

        EXPECT_EQ(GetLastError(), ErrorSharingViolation);
        EXPECT_EQ(waiter.pauses, Schedule(grants));
        EXPECT_TRUE(waiter.stillHeld.empty());
    }
    EXPECT_TRUE(fs::exists(drive.Host("held.jpg")));
}

// Each service's planted failures are its own: planting, replacing or ending another service's
// leaves them as they were, and a call takes only one of its own service's.
TEST_F(HeldFilesTest, EachServiceKeepsItsOwnPlantedFailures)
{
    WriteFile(drive.Host("plain.jpg"));
    FailNextCalls(FileService::Delete, 1, ErrorWriteProtect);
    FailNextCalls(FileService::Move, 3, ErrorSharingViolation);
    FailNextCalls(FileService::Move, 5, ErrorLockViolation);
    FailNextCalls(FileService::Move, 0, ErrorSuccess);

    EXPECT_TRUE(MoveFileW(drive.Windows("plain.jpg"), drive.Windows("moved.jpg")));
    EXPECT_FALSE(DeleteFileW(drive.Windows("moved.jpg")));
    EXPECT_EQ(GetLastError(), ErrorWriteProtect);
    EXPECT_TRUE(DeleteFileW(drive.Windows("moved.jpg")));
    EXPECT_FALSE(fs::exists(drive.Host("moved.jpg")));
    EXPECT_TRUE(waiter.pauses.empty());
}

}  // namespace
