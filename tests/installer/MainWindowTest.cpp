// TFMain: its layout, the choice of the target folder, and the ways out (Exit, close request, Next).
#include "SetupWindows.h"

#include "ParamLabel.h"
#include "TempDrive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using installer_testing::SetupWindows;
using testing_support::PrintTo;
using testing_support::TempDrive;
using vcl::BoxGesture;
using vcl::headless::BoxAnswer;

// Drives the installer's first window through FMain on the headless VCL driver, with no real
// screen or user. Each test builds its own SetupWindows; the tests of folder detection and of the
// ways out first make a TempDrive for D:, so the drive stands before the window is shown and
// outlives it. Answers to message boxes are queued on the driver, then a click, a close request or
// the application loop opens the box that takes them. What happened is read back from the recorded
// boxes, the Terminated flag and the visibility of FMain and fInstalling.
const char* const ServicesFolder = "D:\\Photo\\Apps\\Zumix\\services\\tamborels";
// Ends in a backslash where ServicesFolder does not. The edit's text is compared whole, so both
// spellings must stay as they are. This one is also the text the form holds before any detection,
// which is why the "neither" case below expects it.
const char* const LibraryFolder = "D:\\Mervadex\\Library\\Tamborels\\";

// The form is checked in two states: as created, hidden at its design position 493, 364, and after
// Show on a screen of known size.
TEST(MainWindow, IsAFixedDialogCentredOnTheScreen)
{
    SetupWindows windows;
    EXPECT_EQ(FMain->Caption(), "Tamborels v2");
    EXPECT_EQ(FMain->BorderStyle(), TFormBorderStyle::bsDialog);
    EXPECT_EQ(FMain->ClientWidth(), 406);
    EXPECT_EQ(FMain->ClientHeight(), 174);
    EXPECT_EQ(FMain->Color(), clBtnFace);
    EXPECT_EQ(FMain->Font().Name, "MS Sans Serif");
    EXPECT_EQ(FMain->Font().Height, -11);
    // Size is derived from Height at 96 dots per inch: 11 * 72 / 96 = 8.25, so 8 points. The
    // title's -16 gives 12 the same way.
    EXPECT_EQ(FMain->Font().Size(), 8);
    EXPECT_EQ(FMain->Font().Color, clWindowText);
    EXPECT_EQ(FMain->Left(), 493);
    EXPECT_EQ(FMain->Top(), 364);
    EXPECT_FALSE(FMain->Visible());
    EXPECT_EQ(Application->MainForm(), FMain);

    // Must come before Show, which does the centring. The expected place is 437, 313, reckoned
    // from the client size asserted above with nothing added for a frame.
    windows.Driver().SetScreenSize({1280, 800});
    FMain->Show();
    EXPECT_EQ(FMain->Left(), (1280 - 406) / 2);
    EXPECT_EQ(FMain->Top(), (800 - 174) / 2);
}

enum class Kind { Label, Edit, Button };

// One control of the form. The label serves twice: it names the test and is the component name
// given to FindComponent, so it must match the form's spelling exactly.
struct ControlCase {
    const char* label;
    Kind kind;
    int left, top, width, height;
    const char* text;
    int tabOrder;  // -1: not in the tab order
    bool titleFont;
};

class MainWindowControls : public testing::TestWithParam<ControlCase> {};

TEST_P(MainWindowControls, StandWhereTheFormPutsThem)
{
    SetupWindows windows;
    const ControlCase& expected = GetParam();
    auto* control = dynamic_cast<TControl*>(FMain->FindComponent(expected.label));
    // A wrong name or a component that is no TControl ends the test here, before the pointer is
    // used.
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->Parent(), FMain);
    EXPECT_EQ(control->Left(), expected.left);
    EXPECT_EQ(control->Top(), expected.top);
    EXPECT_EQ(control->Width(), expected.width);
    EXPECT_EQ(control->Height(), expected.height);
    EXPECT_TRUE(control->Visible());
    // The kind decides both the class the control must have and where its text is read: an edit
    // keeps it in Text, labels and buttons in Caption.
    switch (expected.kind) {
    case Kind::Label:
        ASSERT_NE(dynamic_cast<TLabel*>(control), nullptr);
        EXPECT_EQ(control->Caption(), expected.text);
        break;
    case Kind::Edit:
        ASSERT_NE(dynamic_cast<TEdit*>(control), nullptr);
        EXPECT_EQ(dynamic_cast<TEdit*>(control)->Text(), expected.text);
        break;
    case Kind::Button:
        ASSERT_NE(dynamic_cast<TButton*>(control), nullptr);
        EXPECT_EQ(control->Caption(), expected.text);
        break;
    }
    // Only windowed controls have a tab order. For a control that fails this cast, the row's
    // tabOrder is not compared.
    if (auto* window = dynamic_cast<TWinControl*>(control)) {
        EXPECT_EQ(window->TabOrder(), expected.tabOrder);
    }
    // Only the title has a font of its own. The other controls must take the form's, so a changed
    // form font has to reach them without an edit to each.
    if (expected.titleFont) {
        EXPECT_EQ(control->Font().Name, "Arial");
        EXPECT_EQ(control->Font().Height, -16);
        EXPECT_EQ(control->Font().Size(), 12);
        EXPECT_TRUE(control->Font().Style.Contains(TFontStyle::fsBold));
        EXPECT_EQ(control->Font().Color, clNavy);
    } else {
        EXPECT_TRUE(control->ParentFont());
        EXPECT_EQ(control->Font(), FMain->Font());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layout, MainWindowControls,
    testing::Values(ControlCase{"Titol", Kind::Label, 32, 16, 345, 19, "Tamborels v2 Installer", -1, true},
                    ControlCase{"lInstallDir", Kind::Label, 32, 48, 95, 13, "InstallationDirectory:", -1, false},
                    ControlCase{"eInstallDir", Kind::Edit, 32, 64, 337, 21, "D:\\Mervadex\\Library\\Tamborels\\", 2,
                                false},
                    ControlCase{"lInfo", Kind::Label, 32, 104, 261, 13,
                                "To begin the installation click Next, otherwise, click Exit", -1, false},
                    ControlCase{"bExit", Kind::Button, 32, 128, 105, 25, "Exit Installation", 0, false},
                    ControlCase{"bNext", Kind::Button, 272, 128, 105, 25, "Next >>", 1, false}),
    testing_support::NamedByLabel());

TEST(MainWindow, FieldsNameTheControlsAndTheTabOrderIsExitNextEdit)
{
    SetupWindows windows;
    EXPECT_EQ(FMain->FindComponent("lInstallDir"), FMain->lInstallDir);
    EXPECT_EQ(FMain->FindComponent("eInstallDir"), FMain->eInstallDir);
    EXPECT_EQ(FMain->FindComponent("lInfo"), FMain->lInfo);
    EXPECT_EQ(FMain->FindComponent("bExit"), FMain->bExit);
    EXPECT_EQ(FMain->FindComponent("bNext"), FMain->bNext);
    // The list follows the TabOrder values 0, 1, 2 of the table above, not the places on the form:
    // the edit stands above the buttons and still comes last.
    EXPECT_EQ(FMain->TabList(), (std::vector<TWinControl*>{FMain->bExit, FMain->bNext, FMain->eInstallDir}));
}

// Which of the two known folders exist on D:, and what the window must make of it. libraryTarget
// is true only when the library folder was really found, not whenever its path is shown.
struct DetectionCase {
    const char* label;
    bool services;
    bool library;
    const char* text;
    bool libraryTarget;
};

class FolderDetection : public testing::TestWithParam<DetectionCase> {};

// The folders are made before Show, since showing the window is what looks for them. The empty box
// list proves that the choice is made without asking the user.
TEST_P(FolderDetection, ShowingTheWindowPicksTheFirstKnownFolderThatExists)
{
    const TempDrive drive('D');
    if (GetParam().services) std::filesystem::create_directories(drive.Host("Photo/Apps/Zumix/services/tamborels"));
    if (GetParam().library) std::filesystem::create_directories(drive.Host("Mervadex/Library/Tamborels"));
    SetupWindows windows;
    FMain->Show();
    EXPECT_EQ(FMain->eInstallDir->Text(), GetParam().text);
    EXPECT_EQ(FMain->LibraryTarget(), GetParam().libraryTarget);
    EXPECT_TRUE(windows.Driver().Boxes().empty());
}

// With both present the services folder wins. "libraryOnly" and "neither" show the same path and
// differ only in LibraryTarget, so the text alone does not tell whether a folder was found.
INSTANTIATE_TEST_SUITE_P(KnownFolders, FolderDetection,
                         testing::Values(DetectionCase{"both", true, true, ServicesFolder, false},
                                         DetectionCase{"servicesOnly", true, false, ServicesFolder, false},
                                         DetectionCase{"libraryOnly", false, true, LibraryFolder, true},
                                         DetectionCase{"neither", false, false, LibraryFolder, false}),
                         testing_support::NamedByLabel());

// Plain tests may share the suite's name with the fixture class, because the parameterized ones
// are registered under "KnownFolders/FolderDetection".
TEST(FolderDetection, AFileInPlaceOfAKnownFolderDoesNotCount)
{
    const TempDrive drive('D');
    // A plain file now bears the services folder's name. A check for mere existence would pick it;
    // detection has to ask for a directory and go on to the library folder.
    testing_support::WriteFile(drive.Host("Photo/Apps/Zumix/services/tamborels"));
    std::filesystem::create_directories(drive.Host("Mervadex/Library/Tamborels"));
    SetupWindows windows;
    FMain->Show();
    EXPECT_EQ(FMain->eInstallDir->Text(), LibraryFolder);
    EXPECT_TRUE(FMain->LibraryTarget());
}

// LibraryTarget is settled by detection, not by the edit's text. Services was found first, so
// typing the library path changes the text and leaves the flag false, even though that folder
// exists.
TEST(FolderDetection, AFolderTypedByHandKeepsTheDetectedLayout)
{
    const TempDrive drive('D');
    std::filesystem::create_directories(drive.Host("Photo/Apps/Zumix/services/tamborels"));
    std::filesystem::create_directories(drive.Host("Mervadex/Library/Tamborels"));
    SetupWindows windows;
    FMain->Show();
    FMain->eInstallDir->TextEditedByUser(LibraryFolder);
    EXPECT_EQ(FMain->eInstallDir->Text(), LibraryFolder);
    EXPECT_FALSE(FMain->LibraryTarget());
}

enum class Way { ExitButton, CloseRequest };

// One way of leaving combined with one answer to the question; `ends` tells whether the program
// must be terminated afterwards.
struct ExitCase {
    const char* label;
    Way way;
    BoxAnswer answer;
    bool ends;
};

class ExitQuestion : public testing::TestWithParam<ExitCase> {};

// Both ways must ask exactly once. A second box would mean that the button and the close query
// each put the question.
TEST_P(ExitQuestion, EndsTheProgramOnlyOnYesAfterOneQuestion)
{
    const TempDrive drive('D');
    SetupWindows windows;
    FMain->Show();
    // Queued before the click or the close request, because the box is modal: the call returns
    // only after the question was answered.
    windows.Driver().Answer(GetParam().answer);
    if (GetParam().way == Way::ExitButton) {
        FMain->bExit->Click();
    } else {
        FMain->Close();
    }
    EXPECT_EQ(Application->Terminated(), GetParam().ends);
    // Holds for Yes as well: the exit sets Terminated and does not hide the window.
    EXPECT_TRUE(FMain->Visible());
    EXPECT_FALSE(fInstalling->Visible());
    const auto& boxes = windows.Driver().Boxes();
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(boxes[0].Type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(boxes[0].Caption, "Confirm");
    EXPECT_EQ(boxes[0].Text, "Exit Installation?");
    EXPECT_EQ(boxes[0].Buttons, (std::vector<std::string>{"&Yes", "&No"}));
}

// Enter counts as Yes, while Escape and the box's own close button count as No, so dismissing the
// question never ends the program.
INSTANTIATE_TEST_SUITE_P(
    ButtonAndCloseRequest, ExitQuestion,
    testing::Values(ExitCase{"buttonYes", Way::ExitButton, BoxAnswer::Press(mrYes), true},
                    ExitCase{"buttonEnter", Way::ExitButton, BoxAnswer::Key(BoxGesture::Enter), true},
                    ExitCase{"buttonNo", Way::ExitButton, BoxAnswer::Press(mrNo), false},
                    ExitCase{"buttonEsc", Way::ExitButton, BoxAnswer::Key(BoxGesture::Escape), false},
                    ExitCase{"buttonBoxClosed", Way::ExitButton, BoxAnswer::Key(BoxGesture::CloseBox), false},
                    ExitCase{"closeYes", Way::CloseRequest, BoxAnswer::Press(mrYes), true},
                    ExitCase{"closeNo", Way::CloseRequest, BoxAnswer::Press(mrNo), false},
                    ExitCase{"closeEsc", Way::CloseRequest, BoxAnswer::Key(BoxGesture::Escape), false},
                    ExitCase{"closeBoxClosed", Way::CloseRequest, BoxAnswer::Key(BoxGesture::CloseBox), false}),
    testing_support::NamedByLabel());

// A No must leave nothing behind that blocks or skips the next question. Answers are taken in the
// order they were queued, one for each click, and the box record grows from 1 to 2.
TEST(ExitQuestion, NoThenYesEndsAfterTheSecondQuestion)
{
    const TempDrive drive('D');
    SetupWindows windows;
    FMain->Show();
    windows.Driver().Answer(BoxAnswer::Press(mrNo));
    windows.Driver().Answer(BoxAnswer::Press(mrYes));
    FMain->bExit->Click();
    EXPECT_FALSE(Application->Terminated());
    EXPECT_EQ(windows.Driver().Boxes().size(), 1U);
    FMain->bExit->Click();
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(windows.Driver().Boxes().size(), 2U);
}

// ConfirmExit and the close query are called directly, without showing the window, so their
// results are seen apart from what the button or Close does with them.
TEST(ExitQuestion, ConfirmExitIsTrueOnlyForYes)
{
    const TempDrive drive('D');
    SetupWindows windows;
    windows.Driver().Answer(BoxAnswer::Press(mrYes));
    windows.Driver().Answer(BoxAnswer::Press(mrNo));
    EXPECT_TRUE(FMain->ConfirmExit());
    EXPECT_FALSE(FMain->ConfirmExit());
    // Starts as true so that the false below can only come from the handler.
    bool canClose = true;
    windows.Driver().Answer(BoxAnswer::Key(BoxGesture::Escape));
    FMain->FormCloseQuery(FMain, canClose);
    EXPECT_FALSE(canClose);
}

// D: exists but is empty, so the run stops at its first message, and the single queued OK is
// enough. Even this failed run ends the program and hides both windows.
TEST(NextButton, StartsTheRunWithoutAQuestionAndTheProgramEnds)
{
    const TempDrive drive('D');
    SetupWindows windows;
    FMain->Show();
    windows.Driver().Answer(BoxAnswer::Press(mrOk));
    FMain->bNext->Click();
    ASSERT_EQ(windows.Driver().Boxes().size(), 1u) << "no exit question, only the run's own message";
    EXPECT_EQ(windows.Driver().Boxes()[0].Text, "Installation directory does not exist!");
    EXPECT_TRUE(Application->Terminated());
    EXPECT_FALSE(FMain->Visible());
    EXPECT_FALSE(fInstalling->Visible());
    EXPECT_FALSE(fInstalling->Animacio->Active());
    EXPECT_TRUE(fInstalling->tProgress->Enabled()) << "the progress window was shown, and hiding left its timer on";
    EXPECT_EQ(windows.Driver().ProcessMessagesCount(), 1);
}

// Nothing here calls Show: Application->Run has to show the main window itself, and with that
// detect the folder.
TEST(Entry, TheLoopShowsTheMainWindowWithTheDetectedFolderAndEndsOnExitYes)
{
    const TempDrive drive('D');
    std::filesystem::create_directories(drive.Host("Mervadex/Library/Tamborels"));
    SetupWindows windows;
    // Click and answer are both set up before Run, which does not return until the program is
    // terminated. The posted click is handled inside the loop; without it the loop would have
    // nothing to end it.
    windows.Driver().Post([] { FMain->bExit->Click(); });
    windows.Driver().Answer(BoxAnswer::Press(mrYes));
    Application->Run();
    EXPECT_TRUE(Application->Terminated());
    EXPECT_TRUE(FMain->Visible());
    EXPECT_FALSE(fInstalling->Visible());
    EXPECT_TRUE(FMain->LibraryTarget());
    EXPECT_EQ(FMain->eInstallDir->Text(), LibraryFolder);
    ASSERT_EQ(windows.Driver().Boxes().size(), 1U);
    EXPECT_EQ(windows.Driver().Boxes()[0].Caption, "Confirm");
}

}  // namespace
