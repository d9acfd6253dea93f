// TForm and TApplication: showing, centring, closing, the message loop, its error box, the program's name.
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/drivers/headless/HeadlessDriver.h"

#include "DriveSeam.h"
#include "ParamLabel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using testing_support::PrintTo;
using vcl::headless::BoxAnswer;
using vcl::headless::Session;

// Runs forms and the application's message loop without a real screen. Forms are built directly,
// or through CreateForm when the application should own them and know its main form. Loop tests
// post their messages and queue box answers first, then call Run, which shows the main form and
// works through the posted messages until something terminates the application. What happened is
// read afterwards from the forms, the application and the driver's record of boxes.
TEST(Form, IsCreatedHiddenAndShowingRunsOnShowBeforeItBecomesVisible)
{
    Session session;
    TForm form(nullptr);
    EXPECT_FALSE(form.Visible());
    // Starts empty, so the later comparison with false also fails if the handler never ran.
    std::optional<bool> visibleInOnShow;
    int shows = 0;
    form.OnShow = [&](TObject* sender) {
        EXPECT_EQ(sender, &form);
        visibleInOnShow = form.Visible();
        ++shows;
    };
    form.Show();
    EXPECT_EQ(visibleInOnShow, false);
    EXPECT_TRUE(form.Visible());
    form.Show();
    EXPECT_EQ(shows, 1) << "showing a visible form only brings it to the front";
}

TEST(Form, ScreenCentredFormsArePlacedWhenShown)
{
    Session session;
    session.Driver().SetScreenSize({1280, 1024});
    TForm form(nullptr);
    form.SetBounds(493, 364, 406, 174);
    form.SetPosition(TPosition::poScreenCenter);
    // Choosing the centred position moves nothing yet; the designed place holds until Show.
    EXPECT_EQ(form.Left(), 493);
    form.Show();
    // Works out to 437 across and 425 down, well away from the designed 493 and 364.
    EXPECT_EQ(form.Left(), (1280 - 406) / 2);
    EXPECT_EQ(form.Top(), (1024 - 174) / 2);
    // The size given to SetBounds comes back as the client area, with nothing taken off for a
    // frame.
    EXPECT_EQ(form.ClientWidth(), 406);
    EXPECT_EQ(form.ClientHeight(), 174);
}

TEST(Form, DesignedFormsKeepTheirPlace)
{
    Session session;
    TForm form(nullptr);
    form.SetBounds(10, 20, 300, 200);
    form.Show();
    EXPECT_EQ(form.Left(), 10);
    EXPECT_EQ(form.Top(), 20);
}

TEST(Form, HidingAsksNothing)
{
    Session session;
    TForm form(nullptr);
    int queries = 0;
    form.OnCloseQuery = [&](TObject*, bool&) { ++queries; };
    form.Show();
    // Hide goes past OnCloseQuery, so a handler there cannot prevent it; only Close asks.
    form.Hide();
    EXPECT_FALSE(form.Visible());
    EXPECT_EQ(queries, 0);
}

// Which form is closed and how the query is answered, followed by the state expected afterwards.
struct CloseCase {
    const char* label;
    bool mainForm;
    bool allow;
    bool visibleAfter;
    bool terminatedAfter;
};

class FormClose : public testing::TestWithParam<CloseCase> {};

TEST_P(FormClose, AsksTheCloseQueryThenHidesOrEndsTheApplication)
{
    Session session;
    TForm* mainForm = nullptr;
    // The first form created becomes the main form, so both are created in this order in every
    // case, even when only the other one is closed.
    session.App().CreateForm(mainForm);
    TForm* other = nullptr;
    session.App().CreateForm(other);
    TForm* form = GetParam().mainForm ? mainForm : other;
    int queries = 0;
    form->OnCloseQuery = [&](TObject* sender, bool& canClose) {
        EXPECT_EQ(sender, form);
        // The flag arrives as true, so a handler that leaves it alone allows the close.
        EXPECT_TRUE(canClose);
        canClose = GetParam().allow;
        ++queries;
    };
    form->Show();
    form->Close();
    EXPECT_EQ(queries, 1);
    EXPECT_EQ(form->Visible(), GetParam().visibleAfter);
    EXPECT_EQ(session.App().Terminated(), GetParam().terminatedAfter);
}

// An allowed close does different things: the main form ends the application and stays visible,
// while another form is merely hidden. A refused close changes nothing for either.
INSTANTIATE_TEST_SUITE_P(MainAndOther, FormClose,
                         testing::Values(CloseCase{"mainAllowed", true, true, true, true},
                                         CloseCase{"mainRefused", true, false, true, false},
                                         CloseCase{"otherAllowed", false, true, false, false},
                                         CloseCase{"otherRefused", false, false, true, false}),
                         testing_support::NamedByLabel());

TEST(Application, TheFirstFormCreatedIsTheMainFormUntilItIsFreed)
{
    Session session;
    TForm* first = nullptr;
    TForm* second = nullptr;
    session.App().CreateForm(first);
    session.App().CreateForm(second);
    EXPECT_EQ(session.App().MainForm(), first);
    EXPECT_EQ(first->Owner(), &session.App());
    // The application owns this form, so deleting it must also take it off the application's list.
    // The role of main form is left empty, not handed to the second form.
    delete first;
    EXPECT_EQ(session.App().MainForm(), nullptr);
}

TEST(Application, RunShowsTheMainFormAndHandlesMessagesUntilTerminated)
{
    Session session;
    TForm* mainForm = nullptr;
    session.App().CreateForm(mainForm);
    TForm* other = nullptr;
    session.App().CreateForm(other);
    std::vector<std::string> events;
    mainForm->OnShow = [&](TObject*) { events.push_back("shown"); };
    // Posted before Run but handled only inside it, after the main form is shown; the expected
    // order of events rests on this.
    session.Driver().Post([&] { events.push_back("first click"); });
    session.Driver().Post([&] {
        events.push_back("terminate");
        session.App().Terminate();
    });
    session.App().Run();
    EXPECT_EQ(events, (std::vector<std::string>{"shown", "first click", "terminate"}));
    EXPECT_TRUE(mainForm->Visible());
    // Run shows the main form by itself; other forms stay hidden until someone shows them.
    EXPECT_FALSE(other->Visible());
}

TEST(Application, RunEndsWhenTheMainFormCloses)
{
    Session session;
    TForm* mainForm = nullptr;
    session.App().CreateForm(mainForm);
    // No Terminate call is needed: closing the main form from within the loop is enough to make
    // Run return.
    session.Driver().Post([&] { mainForm->Close(); });
    session.App().Run();
    EXPECT_TRUE(session.App().Terminated());
}

TEST(Application, AnErrorFromAHandlerIsShownInABoxAndTheLoopGoesOn)
{
    Session session;
    session.App().SetTitle("Tamborels V2 Setup");
    TForm* mainForm = nullptr;
    session.App().CreateForm(mainForm);
    // One answer for each of the two error boxes; both keys close a box that has only OK.
    session.Driver().Answer(BoxAnswer::Key(vcl::BoxGesture::Enter));
    session.Driver().Answer(BoxAnswer::Key(vcl::BoxGesture::Escape));
    bool ranAfter = false;
    session.Driver().Post([] { throw std::runtime_error("Disk full"); });
    session.Driver().Post([] { throw std::runtime_error("Disk still full."); });
    // This message is reached only if the loop survived both errors, and it also ends the loop.
    session.Driver().Post([&] {
        ranAfter = true;
        session.App().Terminate();
    });
    session.App().Run();
    EXPECT_TRUE(ranAfter);
    const auto& boxes = session.Driver().Boxes();
    ASSERT_EQ(boxes.size(), 2U);
    EXPECT_EQ(boxes[0].Type, TMsgDlgType::mtError);
    EXPECT_EQ(boxes[0].Caption, "Tamborels V2 Setup");
    // A full stop is added only where it is missing: "Disk full" gains one, "Disk still full." is
    // shown unchanged.
    EXPECT_EQ(boxes[0].Text, "Disk full.");
    EXPECT_EQ(boxes[0].Buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(boxes[1].Text, "Disk still full.");
}

TEST(Application, RunWithoutAMainFormReturnsAtOnce)
{
    Session session;
    session.App().Run();
    // Tells this return from an ordinary end: Run had nothing to show, and nobody asked the
    // application to stop.
    EXPECT_FALSE(session.App().Terminated());
}

TEST(Application, ExeNameIsTheProgramFileInWindowsForm)
{
    Session session;
    // Linux keeps a link to the running program here, so the expected name is right whatever the
    // test binary is called.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    const std::string name = self.filename().string();
    // Makes the program's own folder the root of drive Q, which is why the expected name has no
    // folders in it.
    const testing_support::DriveSeam drive('Q', self.parent_path());
    EXPECT_EQ(session.App().ExeName(), "Q:\\" + name);
    EXPECT_EQ(session.App().Title(), name) << "an untitled application is called after its file";
    session.App().SetTitle("Tamborels V2 Setup");
    EXPECT_EQ(session.App().Title(), "Tamborels V2 Setup");
}

}  // namespace
