// TLabel, TEdit and TButton.
#include "vcl/StdCtrls.h"

// Each control builds its peer by passing itself to the driver, whose overload is picked by the
// control's type; edits and buttons are also tab stops.
TLabel::TLabel(TComponent* AOwner) : TControl(AOwner) {}

std::unique_ptr<vcl::ControlPeer> TLabel::CreatePeer(vcl::Driver& driver) { return driver.CreatePeer(*this); }

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner) { SetTabStop(true); }

void TEdit::SetText(const std::string& value)
{
    text_ = value;
    Changed();
}

std::unique_ptr<vcl::ControlPeer> TEdit::CreatePeer(vcl::Driver& driver) { return driver.CreatePeer(*this); }

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) { SetTabStop(true); }

void TButton::Click()
{
    // Calling an empty std::function would throw, so a button without a handler does nothing.
    if (OnClick) OnClick(this);
}

std::unique_ptr<vcl::ControlPeer> TButton::CreatePeer(vcl::Driver& driver) { return driver.CreatePeer(*this); }
