// The copy-files clip: two folders and a sheet flying between them, and the thread that plays it.
#include "vcl/CopyFilesClip.h"

#include <chrono>
#include <cmath>
#include <numbers>
#include <utility>

namespace vcl {

namespace {

constexpr ClipColour FolderBack{214, 170, 60};
constexpr ClipColour FolderFront{247, 212, 104};
constexpr ClipColour FolderEdge{138, 98, 20};
constexpr ClipColour Sheet{255, 255, 255};
constexpr ClipColour SheetEdge{96, 96, 96};
constexpr ClipColour SheetLine{120, 140, 200};

constexpr double FolderWidth = 46;
constexpr double FolderHeight = 34;

// The back of an open folder with its tab; the sheet passes in front of it.
void FolderBackAt(std::vector<ClipShape>& shapes, double left, double bottom)
{
    const double top = bottom - FolderHeight;
    shapes.push_back({{{left, top + 5}, {left + FolderWidth, top + 5}, {left + FolderWidth, bottom}, {left, bottom}},
                      FolderBack,
                      FolderEdge});
    shapes.push_back({{{left, top + 5}, {left, top}, {left + 17, top}, {left + 19, top + 5}}, FolderBack, FolderEdge});
}

// The front flap, slanted open; it hides the lower part of a sheet inside the folder.
void FolderFrontAt(std::vector<ClipShape>& shapes, double left, double bottom)
{
    const double top = bottom - FolderHeight + 14;
    shapes.push_back(
        {{{left - 4, top}, {left + FolderWidth - 4, top}, {left + FolderWidth, bottom}, {left, bottom}}, FolderFront,
         FolderEdge});
}

// A sheet with a few written lines, centred on (cx, cy) and turned by `degrees`.
void SheetAt(std::vector<ClipShape>& shapes, double cx, double cy, double degrees)
{
    constexpr double HalfWidth = 8;
    constexpr double HalfHeight = 10;
    const double radians = degrees * std::numbers::pi / 180.0;
    const auto turned = [&](double x, double y) {
        return ClipPoint{cx + x * std::cos(radians) - y * std::sin(radians),
                         cy + x * std::sin(radians) + y * std::cos(radians)};
    };
    shapes.push_back({{turned(-HalfWidth, -HalfHeight), turned(HalfWidth, -HalfHeight), turned(HalfWidth, HalfHeight),
                       turned(-HalfWidth, HalfHeight)},
                      Sheet,
                      SheetEdge});
    for (int line = 0; line < 4; ++line) {
        const double y = -HalfHeight + 5 + 4 * line;
        shapes.push_back({{turned(-HalfWidth + 3, y), turned(HalfWidth - (line == 3 ? 7 : 3), y)}, std::nullopt,
                          SheetLine});
    }
}

}  // namespace

std::vector<ClipShape> CopyFilesFrame(int width, int height, int frame, int frameCount)
{
    std::vector<ClipShape> shapes;
    const double bottom = height - 6;
    const double fromLeft = 28;
    const double toLeft = width - 28 - FolderWidth;
    FolderBackAt(shapes, fromLeft, bottom);
    FolderBackAt(shapes, toLeft, bottom);
    // The sheet starts deep in one folder, arcs over, and ends deep in the other.
    const double t = frameCount > 1 ? static_cast<double>(frame) / (frameCount - 1) : 0.0;
    const double startX = fromLeft + FolderWidth / 2.0;
    const double endX = toLeft + FolderWidth / 2.0;
    const double inFolder = bottom - 14.0;
    const double lift = height - 30.0;
    SheetAt(shapes, startX + (endX - startX) * t, inFolder - lift * std::sin(std::numbers::pi * t), -35.0 + 70.0 * t);
    FolderFrontAt(shapes, fromLeft, bottom);
    FolderFrontAt(shapes, toLeft, bottom);
    return shapes;
}

ClipPlayer::ClipPlayer(int frameCount, int intervalMs, int first, std::function<void(int frame)> show)
    : show_(std::move(show)), frame_(first)
{
    if (frameCount > 0) thread_ = std::thread([this, frameCount, intervalMs] { Run(frameCount, intervalMs); });
}

ClipPlayer::~ClipPlayer()
{
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void ClipPlayer::Run(int frameCount, int intervalMs)
{
    std::unique_lock lock(mutex_);
    while (!stop_) {
        show_(frame_);
        if (wake_.wait_for(lock, std::chrono::milliseconds(intervalMs), [this] { return stop_; })) break;
        frame_ = (frame_ + 1) % frameCount;
    }
}

}  // namespace vcl
