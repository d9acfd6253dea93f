// Message boxes: ShowMessage, MessageDlg, and the box that MessageDlg asks the driver to show.
#pragma once

#include "vcl/Driver.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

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
