// The X11 side of the FLTK driver: opening the display, and keyboard focus asked of the X server.
#include "vcl/fltk/FltkDriver.h"

#include <FL/Fl_Window.H>
#include <FL/x.H>

namespace vcl::fltk {

void OpenDisplay() { fl_open_display(); }

void GiveKeyboardFocus(Fl_Window& window)
{
    if (!window.shown()) return;
    window.wait_for_expose();
    const ::Window xid = fl_xid(&window);
    XWindowAttributes attributes;
    // Asking for a window that is not viewable would be an X error.
    if (xid == 0 || XGetWindowAttributes(fl_display, xid, &attributes) == 0 || attributes.map_state != IsViewable)
        return;
    XSetInputFocus(fl_display, xid, RevertToParent, CurrentTime);
    XFlush(fl_display);
}

}  // namespace vcl::fltk
