// Short-lived holders waited out: a failure a holder causes is tried again after each pause while a waiter is set; any other fails at once.
#include "win32/HeldFiles.h"

#include "win32/ExclusiveOpen.h"
#include "win32/FaultSeam.h"
#include "win32/FileAttributes.h"
#include "win32/FileOperations.h"
#include "win32/Folders.h"
#include "win32/LastError.h"
#include "win32/ShellFileOperation.h"

#include "ParamLabel.h"
#include "ShellOperation.h"
#include "TempDrive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace win32;
using testing_support::PrintTo;
using testing_support::TempDrive;
using testing_support::WriteFile;

// Records each wait instead of sleeping.
class RecordingWaiter : public HeldFileWaiter {
public:
    void WaitBeforeRetry(const WideString& path, DWORD error, DWORD pauseMs) override
    {
        paths.push_back(path);
        errors.push_back(error);
        pauses.push_back(pauseMs);
    }
    std::vector<WideString> paths;
    std::vector<DWORD> errors;
    std::vector<DWORD> pauses;
};

constexpr FileService AllServices[] = {FileService::Move, FileService::Copy, FileService::Delete,
                                       FileService::RemoveFolder, FileService::OpenExclusive};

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
}

INSTANTIATE_TEST_SUITE_P(Services, HeldService, testing::Combine(testing::ValuesIn(Services), testing::ValuesIn(Holds)),
                         [](const testing::TestParamInfo<std::tuple<ServiceCase, HoldCase>>& item) {
                             return std::string(std::get<0>(item.param).label) + "_" + std::get<1>(item.param).label;
                         });

// Failures that no short-lived holder causes fail at once; access denied on a plain file, or a
// folder that stays full of files, are waited for; a folder that cannot be listed, or shows no
// file (its entries deeper than a path can name), is not, as nothing shows that its content is
// going; with no waiter set, nothing is.
TEST_F(HeldFilesTest, OnlyWhatAHolderCausesIsWaitedFor)
{
    WriteFile(drive.Host("plain.jpg"));
    WriteFile(drive.Host("locked.jpg"));
    ASSERT_TRUE(SetFileAttributesW(drive.Windows("locked.jpg"), faReadOnly));
    WriteFile(drive.Host("full/inside.jpg"));
    fs::create_directory(drive.Host("shows-nothing"));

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
        {"accessDeniedOnAPlainFile", FileService::Delete, ErrorAccessDenied,
         [&] { return DeleteFileW(drive.Windows("plain.jpg")); }, true, 1, ErrorSuccess},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        waiter.pauses.clear();
        if (c.injected != ErrorSuccess) FailNextCalls(c.service, 1, c.injected);
        EXPECT_EQ(c.call(), c.succeeds);
        if (!c.succeeds) {
            EXPECT_EQ(GetLastError(), c.error);
        }
        EXPECT_EQ(waiter.pauses, Schedule(c.retries));
        FailNextCalls(c.service, 0, ErrorSuccess);
    }
    EXPECT_FALSE(fs::exists(drive.Host("plain.jpg")));

    SetHeldFileWaiter(nullptr);
    waiter.pauses.clear();
    WriteFile(drive.Host("plain.jpg"));
    FailNextCalls(FileService::Move, 1, ErrorSharingViolation);
    EXPECT_FALSE(MoveFileW(drive.Windows("plain.jpg"), drive.Windows("x.jpg"))) << "no waiter: Win32's own answer";
    EXPECT_EQ(GetLastError(), ErrorSharingViolation);
    EXPECT_TRUE(waiter.pauses.empty());
    SetHeldFileWaiter(&waiter);
}

}  // namespace
