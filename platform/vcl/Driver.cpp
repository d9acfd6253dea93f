// The driver contract's out-of-line parts.
#include "vcl/Driver.h"

#include "vcl/ProgramFile.h"

namespace vcl {

ControlPeer::~ControlPeer() = default;
BoxPeer::~BoxPeer() = default;
Driver::~Driver() = default;

TModalResult BoxRequest::InitialFocus() const
{
    if (DefaultResult != mrNone || Buttons.empty()) return DefaultResult;
    return Buttons.front().Result;
}

TModalResult BoxRequest::ResultOf(BoxGesture gesture, TModalResult focused) const
{
    switch (gesture) {
    case BoxGesture::Enter:
    case BoxGesture::Space: return focused;
    case BoxGesture::Escape:
    case BoxGesture::CloseBox: return CancelResult;
    }
    return CancelResult;
}

std::string Driver::ProgramFileName() { return vcl::ProgramFileName(); }

}  // namespace vcl
