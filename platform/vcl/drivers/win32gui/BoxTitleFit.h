// BoxTitleFit: a message box made wide enough for its whole title, while the object lives.
#pragma once

#include <windows.h>

namespace vcl::win32gui {

// A message box sized to its text and buttons alone (Wine's sizes it so) cuts a longer title;
// Windows widens the box until the title fits. While an object of this class lives, each message
// box that this thread shows is widened so, its buttons kept in the middle. A box that fits is
// left as it is.
class BoxTitleFit {
public:
    BoxTitleFit();
    ~BoxTitleFit();
    BoxTitleFit(const BoxTitleFit&) = delete;
    BoxTitleFit& operator=(const BoxTitleFit&) = delete;

private:
    HHOOK hook_;
};

}  // namespace vcl::win32gui
