// OwnClip: our own copy-files clip in a window of its own, where the system has no clip to play.
#pragma once

#include "vcl/ComCtrls.h"

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vcl::win32gui {

// A child window of the class ClipClass showing the animation's frame. While the animation is active,
// the frames play on a thread of its own, as the system's animation control plays them, so that the
// clip moves while the program handles no messages (the wait for tar). The thread stops, and the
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
    void StopPlaying();
    void Play(int frameCount, int intervalMs);
    void PaintFrame(HDC device, int frame, int frameCount) const;

    const TAnimate& animate_;
    HWND window_ = nullptr;
    std::atomic<bool> playing_{false};
    std::atomic<int> playedFrame_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread player_;
};

}  // namespace vcl::win32gui
