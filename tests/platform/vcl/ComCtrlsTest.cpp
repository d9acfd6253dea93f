// TAnimate's clip playing on the application's timers, and TProgressBar's range.
#include "vcl/ComCtrls.h"
#include "vcl/Forms.h"
#include "vcl/drivers/headless/HeadlessDriver.h"

#include <gtest/gtest.h>

namespace {

using vcl::headless::Session;

// Plays the stock copy-files clip in TAnimate on a clock that moves only when session.Idle is
// called, and checks which frame shows after each stretch of time. The clip's length and pace come
// from CommonClip, so the waits are computed in whole frame intervals. The progress bar tests need
// no session, since the range is plain state: they set limits and positions and read back how each
// setter adjusts the others.
TEST(Animate, TheCopyFilesClipSizesTheControlToItsFrames)
{
    Session session;
    TAnimate animate(nullptr);
    animate.SetBounds(24, 32, 10, 10);
    animate.SetCommonAVI(TCommonAVI::aviCopyFiles);
    const vcl::ClipInfo clip = vcl::CommonClip(TCommonAVI::aviCopyFiles);
    // A clip of one frame would make the looping tests in this file pass without any movement.
    EXPECT_GT(clip.FrameCount, 1);
    EXPECT_EQ(animate.FrameCount(), clip.FrameCount);
    EXPECT_EQ(animate.Width(), 272);
    EXPECT_EQ(animate.Height(), 60);
    // Choosing a clip replaces the 10 by 10 size but leaves the position, and it does not start
    // playing.
    EXPECT_EQ(animate.Left(), 24);
    EXPECT_FALSE(animate.Active());
}

TEST(Animate, PlaysInALoopUntilStoppedWithRepeatCountZero)
{
    Session session;
    TAnimate animate(nullptr);
    animate.SetCommonAVI(TCommonAVI::aviCopyFiles);
    const vcl::ClipInfo clip = vcl::CommonClip(TCommonAVI::aviCopyFiles);
    // The last frame asked for lies one beyond the clip: it plays to the clip's end.
    animate.Play(0, animate.FrameCount(), 0);
    EXPECT_TRUE(animate.Active());
    EXPECT_EQ(animate.CurrentFrame(), 0);
    // Frame 0 shows as soon as Play returns, so the last frame is reached after FrameCount - 1
    // intervals, not FrameCount.
    session.Idle(clip.FrameIntervalMs * (clip.FrameCount - 1));
    EXPECT_EQ(animate.CurrentFrame(), clip.FrameCount - 1);
    session.Idle(clip.FrameIntervalMs);
    EXPECT_EQ(animate.CurrentFrame(), 0) << "the clip starts again";
    // Ten more whole rounds show that a repeat count of zero sets no limit.
    session.Idle(clip.FrameIntervalMs * clip.FrameCount * 10);
    EXPECT_TRUE(animate.Active());
    animate.Stop();
    // The frame is read after Stop and compared later, so the test asks only that it stays put,
    // not which one it is.
    const int stoppedAt = animate.CurrentFrame();
    session.Idle(clip.FrameIntervalMs * 5);
    EXPECT_FALSE(animate.Active());
    EXPECT_EQ(animate.CurrentFrame(), stoppedAt);
}

TEST(Animate, PlaysARangeTheGivenNumberOfTimes)
{
    Session session;
    TAnimate animate(nullptr);
    animate.SetCommonAVI(TCommonAVI::aviCopyFiles);
    const int interval = vcl::CommonClip(TCommonAVI::aviCopyFiles).FrameIntervalMs;
    animate.Play(2, 4, 2);
    std::vector<int> frames{animate.CurrentFrame()};
    for (int step = 0; step < 8; ++step) {
        session.Idle(interval);
        frames.push_back(animate.CurrentFrame());
    }
    // Both ends of the range are played. Two rounds of 2, 3, 4 make six frames; the first shows at
    // once, so five intervals finish them, and the remaining three steps find the clip resting on
    // 4.
    EXPECT_EQ(frames, (std::vector<int>{2, 3, 4, 2, 3, 4, 4, 4, 4}));
    EXPECT_FALSE(animate.Active());
}

TEST(Animate, NothingPlaysWithoutAClip)
{
    Session session;
    TAnimate animate(nullptr);
    animate.Play(0, 10, 0);
    EXPECT_FALSE(animate.Active());
    EXPECT_EQ(animate.FrameCount(), 0);
}

TEST(ProgressBar, RunsFromZeroToAHundredAtZero)
{
    TProgressBar bar(nullptr);
    EXPECT_EQ(bar.Min(), 0);
    EXPECT_EQ(bar.Max(), 100);
    EXPECT_EQ(bar.Position(), 0);
}

TEST(ProgressBar, KeepsThePositionWithinTheRange)
{
    TProgressBar bar(nullptr);
    bar.SetPosition(150);
    EXPECT_EQ(bar.Position(), 100);
    bar.SetPosition(-5);
    EXPECT_EQ(bar.Position(), 0);
    bar.SetPosition(60);
    // Lowering the maximum below the position pulls the position along, from 60 to 50.
    bar.SetMax(50);
    EXPECT_EQ(bar.Position(), 50);
    // A minimum above the maximum raises the maximum too: 70 against 50 leaves the range 70 to 70,
    // and the position can only be 70.
    bar.SetMin(70);
    EXPECT_EQ(bar.Min(), 70);
    EXPECT_EQ(bar.Max(), 70);
    EXPECT_EQ(bar.Position(), 70);
}

}  // namespace
