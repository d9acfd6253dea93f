// The X11 side of the FLTK driver: opening the display, and keyboard focus asked of the X server.
#include "vcl/drivers/fltk/FltkDriver.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <chrono>

namespace vcl::fltk {

namespace {

// How long a window just shown may take to become viewable: at once without a window
// manager; with one, the manager decides, and gives the focus itself.
constexpr std::chrono::seconds ViewableWithin{2};

bool Viewable(Fl_Window& window)
{
    const ::Window xid = fl_xid(&window);
    XWindowAttributes attributes;
    return xid != 0 && XGetWindowAttributes(fl_display, xid, &attributes) != 0 && attributes.map_state == IsViewable;
}

}  // namespace

void OpenDisplay()
{
    if (fl_display != nullptr) return;
    // FLTK's own attempt ends the program when there is no display: ours says so, and the
    // program decides what then.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        throw NoScreen("There is no display to show the setup's windows on. "
                       "Start the setup with /VERYSILENT to install without windows.");
    }
    fl_open_display(display);
}

void GiveKeyboardFocus(Fl_Window& window)
{
    // Not FLTK's wait_for_expose: it keeps the window's record from before it waits and waits on,
    // for ever, when the window goes meanwhile, as a box does that a key press answers while it
    // opens. Here each round asks afresh whether the window is still there.
    const auto deadline = std::chrono::steady_clock::now() + ViewableWithin;
    while (window.shown() && !Viewable(window)) {
        if (std::chrono::steady_clock::now() >= deadline) return;
        Fl::wait(0.02);
    }
    // Asking for a window that is not viewable would be an X error.
    if (!window.shown()) return;
    XSetInputFocus(fl_display, fl_xid(&window), RevertToParent, CurrentTime);
    XFlush(fl_display);
}

}  // namespace vcl::fltk
