// Message boxes: ShowMessage, MessageDlg, and the description of a box that a driver shows.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// The buttons, in the order in which a box shows them.
enum class TMsgDlgBtn : std::uint8_t { mbYes, mbNo, mbOK, mbCancel };

// A set of TMsgDlgBtn.
class TMsgDlgButtons {
public:
    TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons);
    bool Contains(TMsgDlgBtn button) const { return (bits_ & Bit(button)) != 0; }

private:
    static std::uint8_t Bit(TMsgDlgBtn button)
    {
        return static_cast<std::uint8_t>(1U << static_cast<unsigned>(button));
    }
    std::uint8_t bits_ = 0;
};

namespace vcl {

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

// The box that MessageDlg shows: caption by type ("Confirm" for a confirmation,
// the application title for mtCustom), buttons in their fixed order with the
// captions "&Yes", "&No", "OK", "Cancel"; OK, else Yes, is the default; Cancel,
// else No, else OK answers Esc.
BoxRequest MessageBoxFor(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons);

}  // namespace vcl

// Shows `Msg` in a modal box titled with the application title, with one "OK"
// button and no icon; returns once the user has pressed it. Window messages
// (repaints, timers) go on meanwhile.
void ShowMessage(const std::string& Msg);

// Shows `Msg` in a modal box of `DlgType` with `Buttons`; the result of the
// button pressed (mrYes, mrNo, mrOk, mrCancel). `HelpCtx` is not used.
TModalResult MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx);
