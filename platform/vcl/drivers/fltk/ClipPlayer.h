// ClipPlayer: the copy-files clip playing on a thread of its own, as the system's animation control
// plays on Windows, so that it keeps moving while the program handles no messages (the wait for tar).
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vcl::fltk {

// Where the clip plays: an X window of FLTK's connection, and the place in it.
struct ClipPlace {
    unsigned long window;
    int x, y, width, height;
};

// The frames are drawn once, through FLTK, into pixmaps on the X server; the thread, on a connection of
// its own, only copies them into the window, one every `intervalMs`, from frame `first` on, looping.
// It stops, and the pixmaps go, with the object.
class ClipPlayer {
public:
    ClipPlayer(const ClipPlace& place, int frameCount, int intervalMs, int first,
               const std::function<void(int frame, int width, int height)>& drawFrame);
    ~ClipPlayer();
    ClipPlayer(const ClipPlayer&) = delete;
    ClipPlayer& operator=(const ClipPlayer&) = delete;

    // Whether the thread plays: false where its connection could not be opened.
    bool Playing() const { return thread_.joinable(); }
    // The frame on show.
    int Frame() const { return frame_; }

private:
    class Frames;
    class Connection;

    void Run();

    ClipPlace place_;
    int intervalMs_;
    std::unique_ptr<Frames> frames_;
    std::unique_ptr<Connection> connection_;
    std::atomic<int> frame_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace vcl::fltk
