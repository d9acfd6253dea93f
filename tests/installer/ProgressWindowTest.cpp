// TfInstalling: its layout, the bar's time-driven steps and where they stop, the refusal to close, and hiding.
#include "SetupWindows.h"

#include "ParamLabel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using installer_testing::SetupWindows;
using testing_support::PrintTo;
using vcl::headless::BoxAnswer;

// Exercises the window shown during an installation, fInstalling, against the headless driver's
// clock, so minutes of waiting pass at once. Showing the window turns on its timer; each tick
// moves the bar by a sixth of the remaining way and lets waiting messages be handled. Idle passes
// time with ticks served as they fall due, while Advance only moves the clock. A close request
// opens a message box that needs a queued answer and is then refused, whereas Hide goes through
// without one. TickMs must equal the timer's interval, or the expected positions no longer fit.
constexpr std::int64_t TickMs = 3000;

TEST(ProgressWindow, IsAFixedDialogCreatedHiddenWithItsTimerOff)
{
    SetupWindows windows;
    EXPECT_EQ(fInstalling->Caption(), "VELNO Tamborels v2");
    EXPECT_EQ(fInstalling->BorderStyle(), TFormBorderStyle::bsDialog);
    EXPECT_EQ(fInstalling->ClientWidth(), 320);
    EXPECT_EQ(fInstalling->ClientHeight(), 154);
    EXPECT_EQ(fInstalling->Position(), TPosition::poScreenCenter);
    EXPECT_EQ(fInstalling->Color(), clBtnFace);
    EXPECT_EQ(fInstalling->Font().Name, "MS Sans Serif");
    EXPECT_EQ(fInstalling->Font().Height, -11);
    EXPECT_FALSE(fInstalling->Visible());
    // The program's main form has to be the other window; this one is only brought up for the run.
    EXPECT_NE(Application->MainForm(), fInstalling);

    EXPECT_FALSE(fInstalling->tProgress->Enabled());
    EXPECT_EQ(fInstalling->tProgress->Interval(), 3000U);
    EXPECT_EQ(fInstalling->tProgress->Owner(), fInstalling);
    EXPECT_EQ(fInstalling->pbProgress->Min(), 0);
    EXPECT_EQ(fInstalling->pbProgress->Max(), 100);
    EXPECT_EQ(fInstalling->pbProgress->Position(), 0);
    EXPECT_EQ(fInstalling->Animacio->CommonAVI(), TCommonAVI::aviCopyFiles);
    EXPECT_TRUE(fInstalling->Animacio->Center());
    EXPECT_TRUE(fInstalling->Animacio->Transparent());
    EXPECT_FALSE(fInstalling->Animacio->Active());
}

// Place of one control. As the label is also the name passed to FindComponent, it must be the
// component's exact name.
struct PlaceCase {
    const char* label;
    int left, top, width, height;
    const char* caption;  // null for controls without one
};

class ProgressWindowControls : public testing::TestWithParam<PlaceCase> {};

TEST_P(ProgressWindowControls, StandWhereTheFormPutsThem)
{
    SetupWindows windows;
    auto* control = dynamic_cast<TControl*>(fInstalling->FindComponent(GetParam().label));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->Parent(), fInstalling);
    EXPECT_EQ(control->Left(), GetParam().left);
    EXPECT_EQ(control->Top(), GetParam().top);
    EXPECT_EQ(control->Width(), GetParam().width);
    EXPECT_EQ(control->Height(), GetParam().height);
    // The animation and the bar have no caption to compare, and a null pointer must not reach the
    // comparison.
    if (GetParam().caption != nullptr) {
        EXPECT_EQ(control->Caption(), GetParam().caption);
    }
    EXPECT_EQ(control->Font(), fInstalling->Font());
}

INSTANTIATE_TEST_SUITE_P(Layout, ProgressWindowControls,
                         testing::Values(PlaceCase{"l1", 27, 16, 269, 13, "Installing Tamborels..."},
                                         PlaceCase{"lInfo", 24, 104, 85, 13, "Please, be patient"},
                                         PlaceCase{"Animacio", 24, 32, 272, 60, nullptr},
                                         PlaceCase{"pbProgress", 24, 120, 273, 17, nullptr}),
                         testing_support::NamedByLabel());

TEST(ProgressWindow, FieldsNameTheControls)
{
    SetupWindows windows;
    EXPECT_EQ(fInstalling->FindComponent("l1"), fInstalling->l1);
    EXPECT_EQ(fInstalling->FindComponent("lInfo"), fInstalling->lInfo);
    EXPECT_EQ(fInstalling->FindComponent("Animacio"), fInstalling->Animacio);
    EXPECT_EQ(fInstalling->FindComponent("pbProgress"), fInstalling->pbProgress);
    EXPECT_EQ(fInstalling->FindComponent("tProgress"), fInstalling->tProgress);
}

// The step is (100 - position) / 6 in whole numbers: 100 / 6 gives 16, then 84 / 6 gives 14 and
// the bar stands at 30. At 94 the step is 6 / 6 = 1; at 95 it is 5 / 6 = 0, so the bar stays there
// however long the run takes.
TEST(ProgressBarSteps, MoveASixthOfWhatIsLeftEveryThreeSecondsAndStopAtNinetyFive)
{
    SetupWindows windows;
    fInstalling->Show();
    EXPECT_TRUE(fInstalling->tProgress->Enabled());
    const std::vector<int> expected{0, 16, 30, 41, 50, 58, 65, 70, 75, 79, 82, 85, 87, 89, 90, 91, 92, 93, 94, 95};
    // The position before the first tick counts as the first value, so the 20 expected values take
    // 19 ticks, or 57 seconds.
    std::vector<int> shown{fInstalling->pbProgress->Position()};
    while (shown.size() < expected.size()) {
        windows.Idle(TickMs);
        shown.push_back(fInstalling->pbProgress->Position());
    }
    EXPECT_EQ(shown, expected);
    for (int tick = 0; tick < 10; ++tick) {
        windows.Idle(TickMs);
        EXPECT_EQ(fInstalling->pbProgress->Position(), 95);
    }
}

// One millisecond short of the interval nothing may move; the missing one brings the first step.
// Showing the window is no tick in itself.
TEST(ProgressBarSteps, StandAtZeroForTheFirstThreeSeconds)
{
    SetupWindows windows;
    fInstalling->Show();
    windows.Idle(TickMs - 1);
    EXPECT_EQ(fInstalling->pbProgress->Position(), 0);
    windows.Idle(1);
    EXPECT_EQ(fInstalling->pbProgress->Position(), 16);
}

// Thirty seconds pass before messages are handled again. Missed ticks are not made up for: one
// step to 16, not ten, as with Windows timers, whose overdue ticks merge into one message.
TEST(ProgressBarSteps, ALateTickIsOneStep)
{
    SetupWindows windows;
    fInstalling->Show();
    windows.Driver().Advance(10 * TickMs);
    Application->ProcessMessages();
    EXPECT_EQ(fInstalling->pbProgress->Position(), 16);
}

// The handler itself processes messages, once a tick. Three intervals give a count of exactly 3,
// so Idle adds none of its own.
TEST(ProgressBarSteps, EachTickHandlesTheWaitingMessages)
{
    SetupWindows windows;
    fInstalling->Show();
    windows.Idle(3 * TickMs);
    EXPECT_EQ(windows.Driver().ProcessMessagesCount(), 3);
}

struct StepCase {
    const char* label;
    int max;
    int position;
    int after;
};

// Calls the handler directly on a window never shown, so no clock or timer takes part and only the
// arithmetic is tested.
class ProgressTick : public testing::TestWithParam<StepCase> {};

TEST_P(ProgressTick, StepsBySignedTruncatedSixths)
{
    SetupWindows windows;
    // The maximum goes first: a bar keeps its position within its range, and the 400 of
    // "otherRange" lies beyond the initial maximum of 100.
    fInstalling->pbProgress->SetMax(GetParam().max);
    fInstalling->pbProgress->SetPosition(GetParam().position);
    fInstalling->tProgressTimer(fInstalling->tProgress);
    EXPECT_EQ(fInstalling->pbProgress->Position(), GetParam().after);
}

// 95 and 94 stand on either side of the last step: 5 / 6 = 0 and 6 / 6 = 1. "otherRange" shows
// that the step follows the bar's own maximum: (1000 - 400) / 6 = 100, so 500.
INSTANTIATE_TEST_SUITE_P(Arithmetic, ProgressTick,
                         testing::Values(StepCase{"fromZero", 100, 0, 16}, StepCase{"justBelowASixth", 100, 95, 95},
                                         StepCase{"exactlyASixth", 100, 94, 95}, StepCase{"atTheEnd", 100, 100, 100},
                                         StepCase{"otherRange", 1000, 400, 500}),
                         testing_support::NamedByLabel());

// Repeated three times because a refusal must not wear off: every request brings a new box and
// leaves the window up and the program running.
TEST(ProgressWindowClose, IsRefusedWithTheWaitMessageOnEveryRequest)
{
    SetupWindows windows;
    fInstalling->Show();
    for (int request = 1; request <= 3; ++request) {
        windows.Driver().Answer(BoxAnswer::Key(vcl::BoxGesture::Enter));
        fInstalling->Close();
        EXPECT_TRUE(fInstalling->Visible());
        EXPECT_FALSE(Application->Terminated());
        const auto& boxes = windows.Driver().Boxes();
        // Boxes are recorded for the whole life of the driver, so the count equals the number of
        // requests so far and back() is the latest one.
        ASSERT_EQ(boxes.size(), static_cast<std::size_t>(request));
        EXPECT_EQ(boxes.back().Type, TMsgDlgType::mtCustom);
        EXPECT_EQ(boxes.back().Caption, "Tamborels V2 Setup");
        EXPECT_EQ(boxes.back().Text, "Please, wait while installing...");
        EXPECT_EQ(boxes.back().Buttons, std::vector<std::string>{"OK"});
    }
}

TEST(ProgressWindowClose, TheQuerySaysNoOnlyAfterOkWasPressed)
{
    SetupWindows windows;
    // Starts as true, so the handler must have set it to false. No answer left over proves that
    // the box was opened and took the OK.
    bool canClose = true;
    windows.Driver().Answer(BoxAnswer::Press(mrOk));
    fInstalling->FormCloseQuery(fInstalling, canClose);
    EXPECT_FALSE(canClose);
    EXPECT_EQ(windows.Driver().AnswersLeft(), 0U);
}

// The answer comes after 6500 ms, with ticks due at 3000 and 6000: the bar goes to 16, then 30.
// The extra 500 ms keep the answer clear of a tick. The modal box must therefore go on serving the
// timer.
TEST(ProgressWindowClose, TheBarKeepsMovingWhileTheWaitMessageIsOpen)
{
    SetupWindows windows;
    fInstalling->Show();
    windows.Driver().Answer(BoxAnswer::Press(mrOk).After(2 * TickMs + 500));
    fInstalling->Close();
    EXPECT_EQ(fInstalling->pbProgress->Position(), 30);
    EXPECT_TRUE(fInstalling->Visible());
}

// Hiding does not pass through the close query, so no answer is queued. The timer runs on unseen,
// and the next interval takes the bar from 16 to 30.
TEST(ProgressWindowHide, ShowsNoBoxAndLeavesTheTimerOn)
{
    SetupWindows windows;
    fInstalling->Show();
    windows.Idle(TickMs);
    fInstalling->Hide();
    EXPECT_FALSE(fInstalling->Visible());
    EXPECT_TRUE(windows.Driver().Boxes().empty());
    EXPECT_TRUE(fInstalling->tProgress->Enabled());
    windows.Idle(TickMs);
    EXPECT_EQ(fInstalling->pbProgress->Position(), 30);
}

// Show does not reset the bar. Whoever shows the window a second time finds the 16 reached before
// it was hidden.
TEST(ProgressWindowShow, KeepsTheBarWhereItStands)
{
    SetupWindows windows;
    fInstalling->Show();
    windows.Idle(TickMs);
    fInstalling->Hide();
    fInstalling->Show();
    EXPECT_EQ(fInstalling->pbProgress->Position(), 16);
}

}  // namespace
