// Message boxes: what ShowMessage and MessageDlg show, which button each key presses, timers meanwhile.
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/drivers/headless/HeadlessDriver.h"

#include "ParamLabel.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using testing_support::PrintTo;
using vcl::BoxGesture;
using vcl::headless::BoxAnswer;
using vcl::headless::Session;

// Opens message boxes through a headless driver that plays the user. A test queues answers first,
// since the call that opens a box returns only once the box is answered. The driver takes one
// answer for each box in order of opening, moves its clock on by the answer's delay and records
// the box with its result. The test then reads that record through Boxes(). The key and button-set
// tests are tables of cases.
TEST(ShowMessage, IsAPlainBoxTitledWithTheApplicationTitleWithOneOk)
{
    Session session;
    session.App().SetTitle("Tamborels V2 Setup");
    session.Driver().Answer(BoxAnswer::Press(mrOk));
    ShowMessage("Installation finished!");
    const auto& boxes = session.Driver().Boxes();
    // Stops the test if the count is wrong, before boxes[0] is read.
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(boxes[0].Type, TMsgDlgType::mtCustom);
    EXPECT_EQ(boxes[0].Caption, "Tamborels V2 Setup");
    EXPECT_EQ(boxes[0].Text, "Installation finished!");
    EXPECT_EQ(boxes[0].Buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(boxes[0].Result, mrOk);
    // Shows that the box used up the queued answer.
    EXPECT_EQ(session.Driver().AnswersLeft(), 0U);
}

TEST(MessageDlg, AConfirmationIsCalledConfirmAndOffersYesThenNo)
{
    Session session;
    session.Driver().Answer(BoxAnswer::Press(mrNo));
    // The buttons are passed with No first, yet the box lists Yes first: the order comes from the
    // box, not from the caller.
    EXPECT_EQ(MessageDlg("Exit Installation?", TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbNo, TMsgDlgBtn::mbYes}, 0),
              mrNo);
    const auto& boxes = session.Driver().Boxes();
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(boxes[0].Type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(boxes[0].Caption, "Confirm");
    EXPECT_EQ(boxes[0].Text, "Exit Installation?");
    // The ampersand marks the letter that Windows underlines as the shortcut key.
    EXPECT_EQ(boxes[0].Buttons, (std::vector<std::string>{"&Yes", "&No"}));
}

// One key press and its outcome; confirmation chooses between the Yes/No box and the box with a
// lone OK.
struct GestureCase {
    const char* label;
    bool confirmation;
    BoxGesture gesture;
    TModalResult result;
};

class BoxKeys : public testing::TestWithParam<GestureCase> {};

TEST_P(BoxKeys, PressTheButtonsThatWindowsPresses)
{
    Session session;
    // Names a gesture instead of a button, so the box itself has to work out which button is
    // meant.
    session.Driver().Answer(BoxAnswer::Key(GetParam().gesture));
    const TModalResult result =
        GetParam().confirmation
            ? MessageDlg("Exit Installation?", TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0)
            : MessageDlg("Please, wait while installing...", TMsgDlgType::mtCustom, {TMsgDlgBtn::mbOK}, 0);
    EXPECT_EQ(result, GetParam().result);
}

// With OK as the only button, even Escape and the close box give mrOk. With Yes and No, Enter and
// Space give Yes, while Escape and the close box give No.
INSTANTIATE_TEST_SUITE_P(PlainAndConfirmation, BoxKeys,
                         testing::Values(GestureCase{"plainEnter", false, BoxGesture::Enter, mrOk},
                                         GestureCase{"plainSpace", false, BoxGesture::Space, mrOk},
                                         GestureCase{"plainEscape", false, BoxGesture::Escape, mrOk},
                                         GestureCase{"plainCloseBox", false, BoxGesture::CloseBox, mrOk},
                                         GestureCase{"confirmEnterIsYes", true, BoxGesture::Enter, mrYes},
                                         GestureCase{"confirmSpaceOnFirstFocusIsYes", true, BoxGesture::Space, mrYes},
                                         GestureCase{"confirmEscapeIsNo", true, BoxGesture::Escape, mrNo},
                                         GestureCase{"confirmCloseBoxIsNo", true, BoxGesture::CloseBox, mrNo}),
                         testing_support::NamedByLabel());

// A set of buttons with the results expected for Enter (defaultResult) and for Escape
// (cancelResult).
struct DefaultCase {
    const char* label;
    TMsgDlgButtons buttons;
    TModalResult defaultResult;
    TModalResult cancelResult;
};

class BoxDefaults : public testing::TestWithParam<DefaultCase> {};

TEST_P(BoxDefaults, OkElseYesIsDefaultAndCancelElseNoElseOkAnswersEscape)
{
    Session session;
    // Only builds the description of a box. Nothing opens, so no answer has to be queued.
    const vcl::BoxRequest box = vcl::MessageBoxFor("text", TMsgDlgType::mtWarning, GetParam().buttons);
    EXPECT_EQ(box.DefaultResult, GetParam().defaultResult);
    EXPECT_EQ(box.CancelResult, GetParam().cancelResult);
    EXPECT_EQ(box.Caption, "Warning");
}

// The sets show the order of preference. With OK alone, Escape falls back to mrOk; with Yes and No
// it gives mrNo; once Cancel is there as well, mrCancel wins over mrNo.
INSTANTIATE_TEST_SUITE_P(
    ButtonSets, BoxDefaults,
    testing::Values(DefaultCase{"okAlone", {TMsgDlgBtn::mbOK}, mrOk, mrOk},
                    DefaultCase{"okCancel", {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}, mrOk, mrCancel},
                    DefaultCase{"yesNo", {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, mrYes, mrNo},
                    DefaultCase{
                        "yesNoCancel", {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel}, mrYes, mrCancel}),
    testing_support::NamedByLabel());

TEST(Boxes, TimersGoOnWhileABoxIsOpen)
{
    Session session;
    TTimer timer(nullptr);
    timer.SetInterval(3000);
    int ticks = 0;
    timer.OnTimer = [&](TObject*) { ++ticks; };
    // The box stays open for 7000 ms of the driver's clock. The timer ticks at 3000 and 6000, and
    // the tick due at 9000 comes too late, which makes two.
    session.Driver().Answer(BoxAnswer::Press(mrOk).After(7000));
    ShowMessage("Please, wait while installing...");
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(session.Driver().Now(), 7000);
}

TEST(Boxes, AnErrorInAHandlerWhileABoxIsOpenIsShownAndTheBoxStays)
{
    Session session;
    session.App().SetTitle("Setup");
    TTimer timer(nullptr);
    timer.SetInterval(1000);
    timer.OnTimer = [&](TObject*) {
        // Must come before the throw. Left enabled, the timer would fail again at each following
        // second, and every failure would open another error box for which no answer is queued.
        timer.SetEnabled(false);
        throw std::runtime_error("tick failed");
    };
    session.Driver().Answer(BoxAnswer::Press(mrOk).After(5000));
    // The second answer is for the error box, which opens at 1000 while the first box is still up.
    // Answers are taken in order of opening, not of closing.
    session.Driver().Answer(BoxAnswer::Press(mrOk));
    ShowMessage("first");
    const auto& boxes = session.Driver().Boxes();
    ASSERT_EQ(boxes.size(), 2U);
    EXPECT_EQ(boxes[0].Text, "first");
    EXPECT_EQ(boxes[1].Type, TMsgDlgType::mtError);
    // A full stop is added to the exception's text.
    EXPECT_EQ(boxes[1].Text, "tick failed.");
    EXPECT_EQ(session.Driver().Now(), 5000) << "the first box stayed open for its whole time";
}

TEST(HeadlessDriver, ABoxWithoutAScriptedAnswerIsRecordedAndRefused)
{
    Session session;
    // The box is entered in the record before the driver throws, so a test can still see which one
    // was unexpected.
    EXPECT_THROW(ShowMessage("unexpected"), std::logic_error);
    ASSERT_EQ(session.Driver().Boxes().size(), 1U);
    EXPECT_EQ(session.Driver().Boxes()[0].Text, "unexpected");
}

TEST(HeadlessDriver, AnAnswerForAButtonTheBoxLacksIsRefused)
{
    Session session;
    // ShowMessage offers only OK, so a Yes cannot be pressed.
    session.Driver().Answer(BoxAnswer::Press(mrYes));
    EXPECT_THROW(ShowMessage("only OK here"), std::logic_error);
}

}  // namespace
