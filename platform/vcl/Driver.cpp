// The driver contract's out-of-line parts.
#include "vcl/Driver.h"

#include "vcl/ProgramFile.h"
#include "win32/WindowStation.h"

#include <utility>

namespace vcl {

// Holds the rules that drivers share: which button a box starts on, what a key gives, and why a
// window would go unseen. It also carries errors past toolkit callbacks: Guarded keeps the first
// exception in caught_, and HandOnCaught throws it later from the pump.
ControlPeer::~ControlPeer() = default;
BoxPeer::~BoxPeer() = default;
Driver::~Driver() = default;

TModalResult BoxRequest::InitialFocus() const
{
    // The empty check must come before front(), which is undefined on an empty vector; such a box
    // gives mrNone.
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

std::optional<std::string> Driver::WhyUnseen()
{
    // The window station is asked first; WhyNoScreen counts only once that is visible.
    if (!win32::ProcessWindowStationVisible()) {
        return "This setup runs on a window station that no user sees (as SYSTEM, or a service in session 0): "
               "no one can see this setup's windows; run it with /VERYSILENT.";
    }
    return WhyNoScreen();
}

std::optional<std::string> Driver::WhyNoScreen() { return std::nullopt; }

std::string Driver::ProgramFileName() { return vcl::ProgramFileName(); }

void Driver::Guarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (...) {
        // The first error wins; the handlers after it in the same batch of events still run.
        if (!caught_) caught_ = std::current_exception();
    }
}

void Driver::HandOnCaught()
{
    // The exchange empties caught_ before the throw, so the next call does not raise the same
    // error again.
    if (caught_) std::rethrow_exception(std::exchange(caught_, nullptr));
}

}  // namespace vcl
