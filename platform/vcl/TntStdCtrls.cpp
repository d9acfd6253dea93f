// TTntListBox.
#include "vcl/TntStdCtrls.h"

// A tab stop that supplies no peer, whatever the driver.
TTntListBox::TTntListBox(TComponent* AOwner) : TWinControl(AOwner) { SetTabStop(true); }

std::unique_ptr<vcl::ControlPeer> TTntListBox::CreatePeer(vcl::Driver&) { return nullptr; }
