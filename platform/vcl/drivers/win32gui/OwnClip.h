// OwnClip: our own copy-files clip in a window of its own, where the system has no clip to play.
#pragma once

#include "vcl/ComCtrls.h"
#include "vcl/CopyFilesClip.h"

#include <windows.h>

#include <memory>

namespace vcl::win32gui {

// A child window of a class of its own showing the animation's frame. While the animation is active,
// a vcl::ClipPlayer paints the frames in turn on a thread of its own. The player stops, and the
// window goes, with the object.
class OwnClip {
public:
    OwnClip(HWND parent, const TAnimate& animate);
    ~OwnClip();
    OwnClip(const OwnClip&) = delete;
    OwnClip& operator=(const OwnClip&) = delete;

    // Takes the parent's whole client area, plays or stands as the animation does, and repaints.
    void Follow();
    // Paints the frame on show: the thread's while it plays, else the animation's.
    void Paint(HDC device) const;

private:
    void StartPlaying();
    void PaintFrame(HDC device, int frame, int frameCount) const;

    const TAnimate& animate_;
    HWND window_ = nullptr;
    std::unique_ptr<ClipPlayer> player_;
};

}  // namespace vcl::win32gui
