// The contract between the VCL model and a driver: a clock, an event pump, modal boxes, control peers.
//
// The model (forms, controls, timers, the application's loops) holds every
// property and runs every rule that Windows would; a driver only shows it. The
// Linux program links the FLTK driver, the Windows program the Win32 GUI one,
// the tests the headless one: exactly one of them defines vcl::CreateDriver.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// What a box gives: the modal result of the button pressed.
using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;

// The kind of a box, which picks its icon and its caption.
enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

class TForm;
class TLabel;
class TEdit;
class TButton;
class TAnimate;
class TProgressBar;

namespace vcl {

// What a driver throws when it has no screen to show a window or a box on (no display on
// Linux). It opens the screen only then: a program that shows nothing needs none.
class NoScreen : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How the user ends a box.
enum class BoxGesture {
    Enter,     // presses the focused button (a box holds nothing else that takes the focus)
    Space,     // presses the focused button
    Escape,    // gives the cancel result
    CloseBox,  // the title bar's close button: the same as Esc
};

struct BoxButton {
    std::string Caption;  // "&" marks the accelerator
    TModalResult Result;
};

// A modal box, centred on the screen, over the window that was active.
struct BoxRequest {
    TMsgDlgType Type = TMsgDlgType::mtCustom;  // also picks the icon; mtCustom has none
    std::string Caption;
    std::string Text;
    std::vector<BoxButton> Buttons;
    TModalResult DefaultResult = mrOk;  // the default button; mrNone for none
    TModalResult CancelResult = mrOk;   // what Esc and the close button give

    // The button that has the focus when the box opens: the default one, else the first.
    TModalResult InitialFocus() const;

    // What `gesture` gives while the button of result `focused` has the focus.
    TModalResult ResultOf(BoxGesture gesture, TModalResult focused) const;
};

// A control's counterpart in the toolkit.
class ControlPeer {
public:
    virtual ~ControlPeer();
    // The model changed (bounds, caption, text, font, visibility, position,
    // frame, tab order): show it as it now stands.
    virtual void Sync() = 0;
};

class FormPeer : public ControlPeer {
public:
    // Makes the window visible, or brings it to the front if it is, and gives it the keyboard focus.
    virtual void Show() = 0;
    virtual void Hide() = 0;
};

// An open modal box.
class BoxPeer {
public:
    virtual ~BoxPeer();
    // The result once the user has ended the box; empty while it is open.
    virtual std::optional<TModalResult> Answer() = 0;
};

struct ScreenExtent {
    int Width;
    int Height;
};

class Driver {
public:
    virtual ~Driver();

    // Prepares the toolkit; the application calls it from Initialize.
    virtual void Initialize() = 0;

    // Milliseconds on a clock that never goes back; timers are due against it.
    virtual std::int64_t Now() = 0;

    // Handles every event that is waiting, without sleeping.
    virtual void HandlePending() = 0;

    // Sleeps until an event arrives, or for at most `timeoutMs` when given,
    // then handles what is waiting.
    virtual void WaitAndHandle(std::optional<std::int64_t> timeoutMs) = 0;

    virtual ScreenExtent ScreenSize() = 0;

    // Why no one would see a window or box of this program, in words that say what to do instead;
    // none when someone can. Asked before anything shows: a window that nobody sees waits for ever.
    std::optional<std::string> WhyUnseen();

    // The running program's file as a Windows path in 8-bit text.
    virtual std::string ProgramFileName();

    // Opens a box; the application's modal loop pumps events until it has an answer.
    virtual std::unique_ptr<BoxPeer> OpenBox(const BoxRequest& request) = 0;

    // Counterparts for the controls; null where the driver shows nothing.
    virtual std::unique_ptr<FormPeer> CreatePeer(TForm& form) = 0;
    virtual std::unique_ptr<ControlPeer> CreatePeer(TLabel& label) = 0;
    virtual std::unique_ptr<ControlPeer> CreatePeer(TEdit& edit) = 0;
    virtual std::unique_ptr<ControlPeer> CreatePeer(TButton& button) = 0;
    virtual std::unique_ptr<ControlPeer> CreatePeer(TAnimate& animate) = 0;
    virtual std::unique_ptr<ControlPeer> CreatePeer(TProgressBar& progressBar) = 0;

    // Runs a model handler from inside the toolkit's callback or window procedure. An error
    // cannot pass through the toolkit's own frames, so it waits here, and the pump that was
    // running hands it on to its caller once the toolkit has returned (HandOnCaught).
    void Guarded(const std::function<void()>& handler);

protected:
    // Why the driver has no screen to show windows on, where it needs one (a display); none by default.
    virtual std::optional<std::string> WhyNoScreen();

    // Rethrows the first error that a guarded handler caught since the last call, if any.
    void HandOnCaught();

private:
    std::exception_ptr caught_;
};

// The driver that this program was linked with.
std::unique_ptr<Driver> CreateDriver();

}  // namespace vcl
