// TForm and TApplication: windows with show and close-query events, the message loop, the global Application.
#pragma once

#include "vcl/Controls.h"
#include "vcl/Driver.h"
#include "vcl/TimerQueue.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>

enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum class TPosition { poDesigned, poDefault, poScreenCenter };

using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

// A top-level window. It is created hidden; Left and Top place its client area
// on the screen, Width and Height are its client size.
class TForm : public TWinControl {
public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;

    int ClientWidth() const { return Width(); }
    int ClientHeight() const { return Height(); }
    void SetClientSize(int AWidth, int AHeight);

    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle value);
    TPosition Position() const { return position_; }
    void SetPosition(TPosition value);
    TColor Color() const { return color_; }
    void SetColor(TColor value);

    // Showing a hidden form places it (centred on the screen for poScreenCenter),
    // runs OnShow, then makes it visible; a visible one comes to the front.
    // Hiding asks nothing.
    void SetVisible(bool value) override;
    void Show() { SetVisible(true); }

    // Runs OnCloseQuery; true when the form may close (also without a handler).
    bool CloseQuery();
    // What the close button, Alt+F4 and the system menu's Close ask for: if
    // CloseQuery allows it, the main form ends the application, another form hides.
    void Close();

    // What a form file does for each control: creates one named `name`,
    // owned by this form and inside it, at the given place and size.
    template <class TControlClass>
    TControlClass* CreateControl(const std::string& name, int left, int top, int width, int height)
    {
        auto* control = CreateOwned<TControlClass>(this);
        control->Name = name;
        control->SetParent(this);
        control->SetBounds(left, top, width, height);
        return control;
    }

    TNotifyEvent OnShow;
    TCloseQueryEvent OnCloseQuery;

protected:
    std::unique_ptr<vcl::ControlPeer> CreatePeer(vcl::Driver& driver) override;

private:
    vcl::FormPeer* FormPeerOf() const { return static_cast<vcl::FormPeer*>(Peer()); }

    vcl::Driver& driver_;
    TFormBorderStyle borderStyle_ = TFormBorderStyle::bsSizeable;
    TPosition position_ = TPosition::poDesigned;
    TColor color_ = clBtnFace;
};

// The program: its forms, its message loop and its timers, shown through one driver.
class TApplication : public TComponent {
public:
    explicit TApplication(std::unique_ptr<vcl::Driver> driver);
    ~TApplication() override;

    void Initialize();

    // The program's name for the user, and the caption of plain message boxes;
    // until set, the program file's name without its extension.
    std::string Title() const;
    void SetTitle(const std::string& value) { title_ = value; }

    // The running program's own file, as a Windows path in 8-bit text.
    std::string ExeName() const;

    // Creates a form owned by the application into `Reference`; the first form
    // created becomes the main form.
    template <class TFormClass>
    void CreateForm(TFormClass*& Reference)
    {
        Reference = CreateOwned<TFormClass>(this);
        if (mainForm_ == nullptr) mainForm_ = Reference;
    }
    TForm* MainForm() const { return mainForm_; }

    // Shows the main form and handles messages until Terminate is called or the
    // main form closes. An error that escapes a handler is shown (HandleException)
    // and the loop goes on.
    void Run();
    // Handles every message that is waiting (input, repaints, due timers) and
    // returns. An error that a handler raises leaves through here.
    void ProcessMessages();
    // Waits for the next message or timer and handles it; an error that a
    // handler raises goes to HandleException.
    void HandleMessage();
    void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_; }

    // Shows the error `error` in a box (the application title as caption, the
    // message with a closing full stop, a stop icon, one "OK") and returns
    // once the user has pressed it.
    void HandleException(std::exception_ptr error);

    // Shows `request` as a modal box and returns the result of its ending;
    // messages and timers go on meanwhile.
    TModalResult RunModalBox(const vcl::BoxRequest& request);

    vcl::Driver& Driver() { return *driver_; }
    vcl::TimerQueue& Timers() { return timers_; }

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    // Waits for the next message or due timer, and handles what came.
    void HandleWaiting();

    std::unique_ptr<vcl::Driver> driver_;
    vcl::TimerQueue timers_;
    std::string title_;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
};

// The program's application object, made at start-up with the linked driver.
extern TApplication* Application;
