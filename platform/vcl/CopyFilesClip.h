// The copy-files clip, described once for every driver: its frames as shapes, and a player that shows them in turn.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace vcl {

struct ClipColour {
    std::uint8_t red, green, blue;
};

struct ClipPoint {
    double x, y;
};

// A closed shape, filled and then outlined; or, with two points and no fill, a line.
struct ClipShape {
    std::vector<ClipPoint> points;
    std::optional<ClipColour> fill;
    ClipColour edge;
};

// Frame `frame` of `frameCount` of the clip, in a picture of `width` × `height` whose top left corner
// is (0, 0): the shapes in the order they are drawn. A sheet of paper rises from the folder on the
// left, arcs over and drops into the folder on the right. The background is the driver's.
std::vector<ClipShape> CopyFilesFrame(int width, int height, int frame, int frameCount);

// Shows the frames in turn on a thread of its own, as the system's animation control plays a clip:
// `show` gets each frame from `first` on, one every `intervalMs`, looping, so the clip moves while
// the program handles no messages (the wait for tar). The thread ends with the object.
class ClipPlayer {
public:
    ClipPlayer(int frameCount, int intervalMs, int first, std::function<void(int frame)> show);
    ~ClipPlayer();
    ClipPlayer(const ClipPlayer&) = delete;
    ClipPlayer& operator=(const ClipPlayer&) = delete;

    // The frame on show.
    int Frame() const { return frame_; }

private:
    void Run(int frameCount, int intervalMs);

    std::function<void(int)> show_;
    std::atomic<int> frame_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace vcl
