// The run's waits for held files: how long they may take in all, none after an entry held for good, and a window handler's error during one.
#include "HolderWait.h"
#include "HolderWaitBudget.h"
#include "SetupWindows.h"
#include "ThrowingTimer.h"

#include "ParamLabel.h"
#include "TempDrive.h"

#include "win32/FaultSeam.h"
#include "win32/FileOperations.h"
#include "win32/Folders.h"
#include "win32/LastError.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

using testing_support::PrintTo;
using Pauses = std::vector<win32::DWORD>;

// The schedule of one entry as documented: seven pauses over about ten seconds.
const Pauses Schedule{250, 500, 1000, 1500, 2000, 2250, 2500};
const Pauses FirstThree{250, 500, 1000};
const Pauses FirstFour{250, 500, 1000, 1500};

// What the budget granted a run: the time in all, and how many pauses each entry had.
struct Waited {
    win32::DWORD milliseconds = 0;
    std::vector<std::size_t> pausesPerEntry;
};

// The pauses one entry asks for, in turn, until one is refused; `pastTheSchedule`: it is still
// held after the last of them, as WhileHeld then tells the waiter.
struct EntryAsks {
    Pauses pauses;
    bool pastTheSchedule = false;
};

// The entries of a run asking `budget`, one after another, as the file services of a run ask.
Waited Ask(HolderWaitBudget& budget, const std::vector<EntryAsks>& entries)
{
    Waited waited;
    for (const EntryAsks& entry : entries) {
        std::size_t granted = 0;
        for (const win32::DWORD pause : entry.pauses) {
            if (!budget.Take(pause)) break;
            waited.milliseconds += pause;
            ++granted;
        }
        waited.pausesPerEntry.push_back(granted);
        if (entry.pastTheSchedule && granted == entry.pauses.size()) budget.Close();
    }
    return waited;
}

std::vector<EntryAsks> Times(std::size_t count, const EntryAsks& entry) { return std::vector<EntryAsks>(count, entry); }

struct BudgetCase {
    const char* label;
    std::vector<EntryAsks> entries;
    win32::DWORD waitedMs;
    std::vector<std::size_t> pausesPerEntry;
};

class RunsWaits : public testing::TestWithParam<BudgetCase> {};

TEST_P(RunsWaits, StayWithinAboutFifteenSecondsAndEndOnceAnEntryOutlastsTheSchedule)
{
    const BudgetCase& c = GetParam();
    HolderWaitBudget budget(HolderWaitMs);

    const Waited waited = Ask(budget, c.entries);

    EXPECT_EQ(waited.milliseconds, c.waitedMs);
    EXPECT_EQ(waited.pausesPerEntry, c.pausesPerEntry);
    EXPECT_LE(waited.milliseconds, 15000u);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, RunsWaits,
    testing::Values(
        // A holder that lets go just before the last try of the schedule is waited out.
        BudgetCase{"oneEntryLetsGoAtTheLastTry", {{Schedule}}, 10000, {7}},
        BudgetCase{"twelveEntriesHeldForGood",
                   Times(12, {Schedule, true}),
                   10000,
                   {7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // Each lets go at its fourth try: eight are waited out whole, the ninth only in part, and
        // after its refused pause nobody waits, not even for the shortest pause.
        BudgetCase{"twelveEntriesHeldAMomentEach", Times(12, {FirstThree}), 14750, {3, 3, 3, 3, 3, 3, 3, 3, 2, 0, 0, 0}},
        // 10000 + 3250 + 1750: the third entry's last pause spends the very last of the time, so
        // its holder is waited out; the fourth entry's first pause, the shortest, lies beyond it.
        BudgetCase{"aPauseThatSpendsTheLastOfTheTime",
                   {{Schedule}, {FirstFour}, {FirstThree}, {FirstThree}},
                   15000,
                   {7, 4, 3, 0}},
        BudgetCase{"aMomentAfterOneHeldForGood",
                   {{Schedule, true}, {FirstThree}},
                   10000,
                   {7, 0}},
        BudgetCase{"aMomentBeforeOneHeldForGood",
                   {{FirstThree}, {Schedule, true}, {FirstThree}},
                   1750 + 250 + 500 + 1000 + 1500 + 2000 + 2250 + 2500,
                   {3, 7, 0}}),
    testing_support::NamedByLabel());

// A handler that fails while the run waits for a held file, as one may while tar runs: the error is
// swallowed, the windows are served on, and the operation is tried again after its pause.
TEST(HolderWait, AnErrorFromATimerHandlerDuringTheWaitIsSwallowedAndTheWaitGoesOn)
{
    const testing_support::TempDrive drive('T');
    testing_support::WriteFile(drive.Host("held.jpg"), "held");
    installer_testing::SetupWindows windows;
    const installer_testing::ThrowingTimer failing(windows);
    const HolderWait waiting;
    win32::FailNextCalls(win32::FileService::Move, 1, win32::ErrorSharingViolation);

    bool moved = false;
    EXPECT_NO_THROW(moved = win32::MoveFileW(u"T:\\held.jpg", u"T:\\moved.jpg"));

    win32::FailNextCalls(win32::FileService::Move, 0, win32::ErrorSuccess);
    EXPECT_TRUE(moved) << "the move was tried again after the pause";
    EXPECT_TRUE(std::filesystem::exists(drive.Host("moved.jpg")));
    EXPECT_EQ(failing.Ticks(), 1) << "the clock did not move again, so the timer fired once";
    EXPECT_GT(windows.Driver().ProcessMessagesCount(), 1) << "the windows were served on after the handler failed";
}

// The run's waiter and the quiet one of the clean-up after it, each made afresh.
struct WaiterKind {
    const char* label;
    std::unique_ptr<win32::HeldFileWaiter> (*make)();
};
const WaiterKind BothWaiters[] = {
    {"the run's", [] { return std::unique_ptr<win32::HeldFileWaiter>(std::make_unique<HolderWait>()); }},
    {"the quiet one", [] { return std::unique_ptr<win32::HeldFileWaiter>(std::make_unique<QuietHolderWait>()); }},
};

// Both waiters, the run's and the quiet one of the clean-up after it: each retry comes only after its
// pause, so that a holder has the time to let go; retries run at once would spend the schedule in no
// time. Windows' clock ticks every 15.6 ms, and a sleep may end up to a tick early.
TEST(HolderWait, EachRetryComesOnlyAfterItsPause)
{
    const testing_support::TempDrive drive('T');
    const installer_testing::SetupWindows windows;
    constexpr auto TwoPauses = std::chrono::milliseconds(250 + 500);
    constexpr auto OneTickPerPause = std::chrono::milliseconds(2 * 16);
    for (const auto& w : BothWaiters) {
        std::filesystem::create_directory(drive.Host("emptied"));
        const std::unique_ptr<win32::HeldFileWaiter> waiter = w.make();
        win32::FailNextCalls(win32::FileService::RemoveFolder, 2, win32::ErrorSharingViolation);

        const auto start = std::chrono::steady_clock::now();
        const bool removed = win32::RemoveDirectoryW(u"T:\\emptied");
        const auto waited = std::chrono::steady_clock::now() - start;

        win32::FailNextCalls(win32::FileService::RemoveFolder, 0, win32::ErrorSuccess);
        EXPECT_TRUE(removed) << w.label << ": the third try finds the holder gone";
        EXPECT_GE(waited, TwoPauses - OneTickPerPause) << w.label;
    }
}

// Both waiters: once an entry was still held after the whole schedule, the next held entry is not
// waited for at all, as its holder is most likely the same program; a fresh waiter waits for it.
TEST(HolderWait, OnceAnEntryOutlastsTheScheduleNoLaterEntryIsWaitedFor)
{
    const installer_testing::SetupWindows windows;
    for (const auto& w : BothWaiters) {
        const std::unique_ptr<win32::HeldFileWaiter> fresh = w.make();
        EXPECT_TRUE(fresh->WaitBeforeRetry(u"T:\\next.jpg", win32::ErrorSharingViolation, 250)) << w.label;

        const std::unique_ptr<win32::HeldFileWaiter> waiter = w.make();
        waiter->StillHeld(u"T:\\held.jpg", win32::ErrorSharingViolation);
        EXPECT_FALSE(waiter->WaitBeforeRetry(u"T:\\next.jpg", win32::ErrorSharingViolation, 250)) << w.label;
    }
}

}  // namespace
