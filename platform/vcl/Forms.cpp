// TForm and TApplication: showing and closing forms, the message loop, the modal loop, the error box.
#include "vcl/Forms.h"


// Shows and closes forms and runs the program's message loop. Run shows the main form and repeats
// HandleMessage until the application is terminated; each pass waits for events or the next timer,
// then fires the timers that are due. A modal box runs the same HandleMessage in a loop of its
// own, so forms and timers stay live beneath it. An error that escapes a pass is shown in such a
// box, and the loop goes on.
TForm::TForm(TComponent* AOwner) : TWinControl(AOwner), driver_(Application->Driver())
{
    // The form is marked hidden before UseDriver, so the first Sync of its counterpart already
    // finds it hidden.
    TControl::SetVisible(false);
    UseDriver(driver_);
}

TForm::~TForm()
{
    // The controls go while the form they sit in is still whole.
    DestroyComponents();
}

void TForm::SetClientSize(int AWidth, int AHeight) { SetBounds(Left(), Top(), AWidth, AHeight); }

void TForm::SetBorderStyle(TFormBorderStyle value)
{
    borderStyle_ = value;
    Changed();
}

void TForm::SetPosition(TPosition value)
{
    position_ = value;
    Changed();
}

void TForm::SetColor(TColor value)
{
    color_ = value;
    Changed();
}

void TForm::SetVisible(bool value)
{
    if (value == Visible()) {
        // Showing a visible form again brings it to the front, without a new OnShow or centring.
        if (value && FormPeerOf() != nullptr) FormPeerOf()->Show();
        return;
    }
    if (value) {
        if (position_ == TPosition::poScreenCenter) {
            const vcl::ScreenExtent screen = driver_.ScreenSize();
            // A form of 400 by 300 on a screen of 1920 by 1080 goes to 760, 390. This comes before
            // OnShow, so a handler that moves the form has the last word.
            SetBounds((screen.Width - Width()) / 2, (screen.Height - Height()) / 2, Width(), Height());
        }
        if (OnShow) OnShow(this);
    }
    TControl::SetVisible(value);
    if (FormPeerOf() == nullptr) return;
    if (value) {
        FormPeerOf()->Show();
    } else {
        FormPeerOf()->Hide();
    }
}

bool TForm::CloseQuery()
{
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(this, canClose);
    return canClose;
}

void TForm::Close()
{
    if (!CloseQuery()) return;
    // Closing the main form ends the message loop; another form is only hidden and can be shown
    // again.
    if (Application->MainForm() == this) {
        Application->Terminate();
    } else {
        Hide();
    }
}

std::unique_ptr<vcl::ControlPeer> TForm::CreatePeer(vcl::Driver& driver) { return driver.CreatePeer(*this); }

TApplication::TApplication(std::unique_ptr<vcl::Driver> driver)
    : TComponent(nullptr), driver_(std::move(driver)), timers_(*driver_)
{
}

TApplication::~TApplication()
{
    // Forms and timers leave the driver and the timer queue before those go.
    DestroyComponents();
}

void TApplication::Initialize() { driver_->Initialize(); }

std::string TApplication::Title() const
{
    if (!title_.empty()) return title_;
    const std::string exe = ExeName();
    // C:\Tools\setup.exe gives setup.exe here and setup below. Without a separator npos + 1 wraps
    // to 0, which keeps the whole name.
    const std::string name = exe.substr(exe.find_last_of("\\:") + 1);
    return name.substr(0, name.rfind('.'));
}

std::string TApplication::ExeName() const { return driver_->ProgramFileName(); }

void TApplication::Run()
{
    if (mainForm_ == nullptr) return;
    mainForm_->Show();
    while (!terminated_) HandleMessage();
}

void TApplication::ProcessMessages()
{
    // Nothing is caught here, unlike in HandleMessage: an error goes to the caller, and the due
    // timers then wait for a later pass.
    driver_->HandlePending();
    timers_.DispatchDue();
}

void TApplication::HandleMessage()
{
    try {
        HandleWaiting();
    } catch (...) {
        HandleException(std::current_exception());
    }
}

void TApplication::HandleWaiting()
{
    // The time to the next timer limits the sleep, so a timer can fire even when no event arrives.
    driver_->WaitAndHandle(timers_.MillisecondsToNextDue());
    timers_.DispatchDue();
}

void TApplication::HandleException(std::exception_ptr error)
{
    std::string text = "Exception of unknown type";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& escaped) {
        text = escaped.what();
    } catch (...) {
    }
    // "Disk full" becomes "Disk full.", while text that already ends in a stop, "!" or "?" stays
    // as it is.
    if (text.empty() || (text.back() != '.' && text.back() != '!' && text.back() != '?')) text += '.';
    vcl::BoxRequest box;
    box.Type = TMsgDlgType::mtError;
    box.Caption = Title();
    box.Text = text;
    box.Buttons = {{"OK", mrOk}};
    box.DefaultResult = mrOk;
    box.CancelResult = mrOk;
    RunModalBox(box);
}

TModalResult TApplication::RunModalBox(const vcl::BoxRequest& request)
{
    const std::unique_ptr<vcl::BoxPeer> box = driver_->OpenBox(request);
    for (;;) {
        // The answer is asked for before each wait, so a box that is already answered does not
        // sleep for another event.
        if (const std::optional<TModalResult> answer = box->Answer()) return *answer;
        HandleMessage();
    }
}

void TApplication::Notification(TComponent* component, TOperation operation)
{
    // A main form that is destroyed must not stay in mainForm_, which Run and Close read.
    if (operation == TOperation::opRemove && component == mainForm_) mainForm_ = nullptr;
}

namespace {

std::unique_ptr<TApplication> applicationOwner = std::make_unique<TApplication>(vcl::CreateDriver());

}  // namespace

// Variables in one source file are initialised in order, so the owner above already holds the
// application when its pointer is taken.
TApplication* Application = applicationOwner.get();
