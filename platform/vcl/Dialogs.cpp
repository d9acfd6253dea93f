// ShowMessage and MessageDlg: the boxes they describe, run by the application's modal loop.
#include "vcl/Dialogs.h"

#include "vcl/Forms.h"

// Turns a message, a box type and a set of buttons into a BoxRequest, then has the application run
// it until the user answers. The set is a bit mask, so duplicates merge and the caller's order is
// lost: mbCancel with mbYes is stored as 8 | 1 = 9. MessageBoxFor brings back a fixed order from
// its own table.
TMsgDlgButtons::TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons)
{
    for (const TMsgDlgBtn button : buttons) bits_ = static_cast<std::uint8_t>(bits_ | Bit(button));
}

namespace vcl {

BoxRequest MessageBoxFor(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons)
{
    BoxRequest box;
    box.Type = DlgType;
    box.Text = Msg;
    switch (DlgType) {
    case TMsgDlgType::mtWarning: box.Caption = "Warning"; break;
    case TMsgDlgType::mtError: box.Caption = "Error"; break;
    case TMsgDlgType::mtInformation: box.Caption = "Information"; break;
    case TMsgDlgType::mtConfirmation: box.Caption = "Confirm"; break;
    case TMsgDlgType::mtCustom: box.Caption = Application->Title(); break;
    }
    const struct {
        TMsgDlgBtn button;
        const char* caption;
        TModalResult result;
    } order[] = {{TMsgDlgBtn::mbYes, "&Yes", mrYes},
                 {TMsgDlgBtn::mbNo, "&No", mrNo},
                 {TMsgDlgBtn::mbOK, "OK", mrOk},
                 {TMsgDlgBtn::mbCancel, "Cancel", mrCancel}};
    // The table's order decides, so {mbCancel, mbYes} shows "&Yes" and then "Cancel".
    for (const auto& entry : order) {
        if (Buttons.Contains(entry.button)) box.Buttons.push_back({entry.caption, entry.result});
    }
    // With only No and Cancel there is no default, and InitialFocus then falls back to the first
    // button, No.
    box.DefaultResult = Buttons.Contains(TMsgDlgBtn::mbOK)    ? mrOk
                        : Buttons.Contains(TMsgDlgBtn::mbYes) ? mrYes
                                                              : mrNone;
    // A box with Yes alone still answers Esc with mrCancel, so a caller can get a result that no
    // button has.
    box.CancelResult = Buttons.Contains(TMsgDlgBtn::mbCancel) ? mrCancel
                       : Buttons.Contains(TMsgDlgBtn::mbNo)   ? mrNo
                       : Buttons.Contains(TMsgDlgBtn::mbOK)   ? mrOk
                                                              : mrCancel;
    return box;
}

}  // namespace vcl

void ShowMessage(const std::string& Msg)
{
    // The result is dropped: with OK alone, Esc gives mrOk just as the button does.
    Application->RunModalBox(vcl::MessageBoxFor(Msg, TMsgDlgType::mtCustom, {TMsgDlgBtn::mbOK}));
}

TModalResult MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int)
{
    return Application->RunModalBox(vcl::MessageBoxFor(Msg, DlgType, Buttons));
}
