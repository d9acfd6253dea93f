// TTimer on the application's clock: ticks only while messages are handled, late ticks coalesced.
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/drivers/headless/HeadlessDriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using vcl::headless::Session;

// A timer owned by the test that counts its ticks and the clock at each.
struct CountingTimer {
    // The handler captures this, so the object must stay where it was built: a moved one would
    // leave the handler writing to the old place. The session is captured by reference and must
    // outlive the timer.
    explicit CountingTimer(Session& session, unsigned interval) : timer(std::make_unique<TTimer>(nullptr))
    {
        timer->SetInterval(interval);
        timer->OnTimer = [this, &session](TObject* sender) {
            EXPECT_EQ(sender, timer.get());
            // Stores the clock rather than a bare count, so tests can check when a tick came as
            // well as how many there were.
            ticks.push_back(session.Driver().Now());
        };
    }
    std::unique_ptr<TTimer> timer;
    std::vector<std::int64_t> ticks;
};

TEST(Timer, IsEnabledWithOneSecondUntilToldOtherwise)
{
    Session session;
    TTimer timer(nullptr);
    EXPECT_TRUE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 1000U);
}

TEST(Timer, TicksOncePerIntervalWhileTheLoopIdles)
{
    Session session;
    CountingTimer counting(session, 3000);
    // One millisecond short of the interval. The next wait ends at exactly 12000, so a tick due at
    // the last moment is included.
    session.Idle(2999);
    EXPECT_TRUE(counting.ticks.empty());
    session.Idle(9001);
    EXPECT_EQ(counting.ticks, (std::vector<std::int64_t>{3000, 6000, 9000, 12000}));
}

TEST(Timer, ALateTimerFiresOnceNotOncePerMissedInterval)
{
    Session session;
    CountingTimer counting(session, 1000);
    // Advance moves the clock without handling messages, as a busy program would; Idle does both.
    // The ten intervals that passed meanwhile become a single tick in ProcessMessages.
    session.Driver().Advance(10'500);
    session.App().ProcessMessages();
    EXPECT_EQ(counting.ticks, std::vector<std::int64_t>{10'500});
    // The next tick falls due a whole interval after the late one.
    session.Idle(999);
    EXPECT_EQ(counting.ticks.size(), 1U);
    session.Idle(1);
    // Counted from the late tick: 10500 + 1000, not the next round second at 11000.
    EXPECT_EQ(counting.ticks.back(), 11'500);
}

TEST(Timer, NothingFiresWhileTheProgramIsBusy)
{
    Session session;
    CountingTimer counting(session, 100);
    // Fifty intervals go by, but without ProcessMessages no handler is called.
    session.Driver().Advance(5000);
    EXPECT_TRUE(counting.ticks.empty());
}

TEST(Timer, DisabledOrZeroIntervalNeverTicks)
{
    Session session;
    CountingTimer disabled(session, 100);
    disabled.timer->SetEnabled(false);
    // An interval of zero switches the timer off; it does not mean ticking as fast as possible.
    CountingTimer zero(session, 0);
    session.Idle(1000);
    EXPECT_TRUE(disabled.ticks.empty());
    EXPECT_TRUE(zero.ticks.empty());
}

TEST(Timer, EnablingStartsTheIntervalAfresh)
{
    Session session;
    CountingTimer counting(session, 1000);
    counting.timer->SetEnabled(false);
    session.Idle(700);
    counting.timer->SetEnabled(true);
    session.Idle(999);
    EXPECT_TRUE(counting.ticks.empty());
    session.Idle(1);
    // The 700 ms spent disabled do not count: the interval runs from the moment of enabling, so
    // 700 + 1000.
    EXPECT_EQ(counting.ticks, std::vector<std::int64_t>{1700});
}

TEST(Timer, AHandlerThatHandlesMessagesLetsOtherTimersTickInsideIt)
{
    Session session;
    std::vector<std::string> order;
    TTimer outer(nullptr);
    TTimer inner(nullptr);
    outer.SetInterval(5000);
    inner.SetInterval(1000);
    // Kept off until the outer handler runs, or it would tick at each second before 5000.
    inner.SetEnabled(false);
    outer.OnTimer = [&](TObject*) {
        order.push_back("outer begins");
        // Enabled at 5000, so it falls due at 6000, which the next line's advance reaches exactly.
        inner.SetEnabled(true);
        session.Driver().Advance(1000);
        // Handles messages from inside a handler, so the inner tick runs to its end before the
        // outer handler goes on.
        session.App().ProcessMessages();
        order.push_back("outer ends");
        // Each handler turns its own timer off, so each event appears once in the list.
        outer.SetEnabled(false);
    };
    inner.OnTimer = [&](TObject*) {
        order.push_back("inner");
        inner.SetEnabled(false);
    };
    session.Idle(5000);
    EXPECT_EQ(order, (std::vector<std::string>{"outer begins", "inner", "outer ends"}));
}

TEST(Timer, ATimerFreedByAnotherTimersHandlerDoesNotFire)
{
    Session session;
    auto doomed = std::make_unique<TTimer>(nullptr);
    int doomedTicks = 0;
    doomed->SetInterval(500);
    doomed->OnTimer = [&](TObject*) { ++doomedTicks; };
    TTimer killer(nullptr);
    killer.SetInterval(500);
    // Frees the other timer while the round is still being handled. This timer stays enabled and
    // ticks again later, when resetting the empty pointer does nothing.
    killer.OnTimer = [&](TObject*) { doomed.reset(); };
    // Both fall due in the same round; whichever comes first, the freed one must not run afterwards.
    session.Idle(500);
    EXPECT_FALSE(doomed);
    // Up to one tick is accepted, because the order of two timers due at the same moment is left
    // open. The second check shows that none follows.
    EXPECT_LE(doomedTicks, 1);
    session.Idle(2000);
    EXPECT_LE(doomedTicks, 1);
}

TEST(Timer, AnErrorFromAHandlerLeavesThroughProcessMessages)
{
    Session session;
    TTimer timer(nullptr);
    timer.SetInterval(10);
    timer.OnTimer = [](TObject*) { throw std::runtime_error("tick failed"); };
    session.Driver().Advance(10);
    // Called directly, ProcessMessages passes the error to its caller. The error box belongs to
    // Run and to open message boxes.
    EXPECT_THROW(session.App().ProcessMessages(), std::runtime_error);
    // The call is counted even though it ended in an exception.
    EXPECT_EQ(session.Driver().ProcessMessagesCount(), 1);
}

}  // namespace
