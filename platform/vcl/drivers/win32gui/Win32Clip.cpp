// Our own copy-files clip for the Win32 driver, where shell32 has none: two folders and a sheet flying between
// them, drawn with GDI into a buffer, as the FLTK driver draws it, and played on a thread of its own.
#include "vcl/drivers/win32gui/OwnClip.h"

#include "vcl/ComCtrls.h"
#include "vcl/drivers/win32gui/Win32Driver.h"

#include <chrono>
#include <cmath>
#include <numbers>

namespace vcl::win32gui {

namespace {

const COLORREF FolderBack = RGB(214, 170, 60);
const COLORREF FolderFront = RGB(247, 212, 104);
const COLORREF FolderEdge = RGB(138, 98, 20);
const COLORREF SheetEdge = RGB(96, 96, 96);
const COLORREF SheetLine = RGB(120, 140, 200);

constexpr int FolderWidth = 46;
constexpr int FolderHeight = 34;

// Fills and outlines a polygon in the two colours, and leaves the device's pen and brush as they were.
void Polygon(HDC device, const POINT* points, int count, COLORREF fill, COLORREF edge)
{
    const HBRUSH brush = ::CreateSolidBrush(fill);
    const HPEN pen = ::CreatePen(PS_SOLID, 1, edge);
    const HGDIOBJ oldBrush = ::SelectObject(device, brush);
    const HGDIOBJ oldPen = ::SelectObject(device, pen);
    ::Polygon(device, points, count);
    ::SelectObject(device, oldPen);
    ::SelectObject(device, oldBrush);
    ::DeleteObject(pen);
    ::DeleteObject(brush);
}

void Line(HDC device, int x1, int y1, int x2, int y2, COLORREF colour)
{
    const HPEN pen = ::CreatePen(PS_SOLID, 1, colour);
    const HGDIOBJ old = ::SelectObject(device, pen);
    ::MoveToEx(device, x1, y1, nullptr);
    ::LineTo(device, x2, y2);
    ::SelectObject(device, old);
    ::DeleteObject(pen);
}

// The back of an open folder with its tab; the sheet passes in front of it.
void FolderBackAt(HDC device, int left, int bottom)
{
    const int top = bottom - FolderHeight;
    const POINT body[4] = {{left, top + 5}, {left + FolderWidth, top + 5}, {left + FolderWidth, bottom}, {left, bottom}};
    Polygon(device, body, 4, FolderBack, FolderEdge);
    const POINT tab[4] = {{left, top + 5}, {left, top}, {left + 17, top}, {left + 19, top + 5}};
    Polygon(device, tab, 4, FolderBack, FolderEdge);
}

// The front flap, slanted open; it hides the lower part of a sheet inside the folder.
void FolderFrontAt(HDC device, int left, int bottom)
{
    const int top = bottom - FolderHeight + 14;
    const POINT flap[4] = {{left - 4, top}, {left + FolderWidth - 4, top}, {left + FolderWidth, bottom}, {left, bottom}};
    Polygon(device, flap, 4, FolderFront, FolderEdge);
}

// A point of the sheet, `x` and `y` from its centre (cx, cy) before it is turned by `radians`.
POINT Turned(double cx, double cy, double radians, double x, double y)
{
    return {static_cast<LONG>(std::lround(cx + x * std::cos(radians) - y * std::sin(radians))),
            static_cast<LONG>(std::lround(cy + x * std::sin(radians) + y * std::cos(radians)))};
}

// A sheet with a few written lines, centred on (cx, cy) and turned by `degrees`.
void SheetAt(HDC device, double cx, double cy, double degrees)
{
    constexpr double HalfWidth = 8;
    constexpr double HalfHeight = 10;
    const double radians = degrees * std::numbers::pi / 180.0;
    const POINT corners[4] = {Turned(cx, cy, radians, -HalfWidth, -HalfHeight),
                              Turned(cx, cy, radians, HalfWidth, -HalfHeight),
                              Turned(cx, cy, radians, HalfWidth, HalfHeight),
                              Turned(cx, cy, radians, -HalfWidth, HalfHeight)};
    Polygon(device, corners, 4, RGB(255, 255, 255), SheetEdge);
    for (int line = 0; line < 4; ++line) {
        const double y = -HalfHeight + 5 + 4 * line;
        const POINT from = Turned(cx, cy, radians, -HalfWidth + 3, y);
        const POINT to = Turned(cx, cy, radians, HalfWidth - (line == 3 ? 7 : 3), y);
        Line(device, from.x, from.y, to.x, to.y, SheetLine);
    }
}

void DrawFrame(HDC device, int width, int height, int frame, int frameCount)
{
    const int bottom = height - 6;
    const int fromLeft = 28;
    const int toLeft = width - 28 - FolderWidth;
    FolderBackAt(device, fromLeft, bottom);
    FolderBackAt(device, toLeft, bottom);
    // The sheet starts deep in one folder, arcs over, and ends deep in the other.
    const double t = frameCount > 1 ? static_cast<double>(frame) / (frameCount - 1) : 0.0;
    const double startX = fromLeft + FolderWidth / 2.0;
    const double endX = toLeft + FolderWidth / 2.0;
    const double inFolder = bottom - 14.0;
    const double lift = height - 30.0;
    SheetAt(device, startX + (endX - startX) * t, inFolder - lift * std::sin(std::numbers::pi * t), -35.0 + 70.0 * t);
    FolderFrontAt(device, fromLeft, bottom);
    FolderFrontAt(device, toLeft, bottom);
}

}  // namespace

LRESULT CALLBACK ClipProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND) return 1;
    if (message != WM_PAINT) return ::DefWindowProcW(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    const HDC device = ::BeginPaint(window, &paint);
    if (const auto* clip = reinterpret_cast<const OwnClip*>(::GetWindowLongPtrW(window, GWLP_USERDATA))) {
        clip->Paint(device);
    }
    ::EndPaint(window, &paint);
    return 0;
}

OwnClip::OwnClip(HWND parent, const TAnimate& animate) : animate_(animate)
{
    window_ = ::CreateWindowExW(0, ClipClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent, nullptr,
                                ::GetModuleHandleW(nullptr), nullptr);
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

OwnClip::~OwnClip()
{
    StopPlaying();
    ::DestroyWindow(window_);
}

void OwnClip::Follow()
{
    RECT client;
    ::GetClientRect(::GetParent(window_), &client);
    ::SetWindowPos(window_, nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
    if (animate_.Active() && animate_.FrameCount() > 0) {
        StartPlaying();
    } else {
        StopPlaying();
    }
    ::InvalidateRect(window_, nullptr, FALSE);
}

void OwnClip::Paint(HDC device) const
{
    PaintFrame(device, playing_ ? playedFrame_.load() : animate_.CurrentFrame(), animate_.FrameCount());
}

void OwnClip::PaintFrame(HDC device, int frame, int frameCount) const
{
    RECT client;
    ::GetClientRect(window_, &client);
    // Drawn into a buffer first, so that a frame never flickers.
    const HDC buffer = ::CreateCompatibleDC(device);
    const HBITMAP picture = ::CreateCompatibleBitmap(device, client.right, client.bottom);
    const HGDIOBJ old = ::SelectObject(buffer, picture);
    ::FillRect(buffer, &client, ::GetSysColorBrush(COLOR_BTNFACE));
    if (frameCount > 0) DrawFrame(buffer, client.right, client.bottom, frame, frameCount);
    ::BitBlt(device, 0, 0, client.right, client.bottom, buffer, 0, 0, SRCCOPY);
    ::SelectObject(buffer, old);
    ::DeleteObject(picture);
    ::DeleteDC(buffer);
}

void OwnClip::StartPlaying()
{
    if (playing_) return;
    playedFrame_ = animate_.CurrentFrame();
    stop_ = false;
    playing_ = true;
    player_ = std::thread([this, frames = animate_.FrameCount(), interval = animate_.FrameIntervalMs()] {
        Play(frames, interval);
    });
}

void OwnClip::StopPlaying()
{
    if (!playing_) return;
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    player_.join();
    playing_ = false;
}

// The thread: draws each frame straight into the window's device context, which any thread of the
// program may do; the window's own painting shows the same frame. It reads nothing of the model.
void OwnClip::Play(int frameCount, int intervalMs)
{
    std::unique_lock lock(mutex_);
    while (!stop_) {
        if (const HDC device = ::GetDC(window_)) {
            PaintFrame(device, playedFrame_, frameCount);
            ::ReleaseDC(window_, device);
        }
        if (wake_.wait_for(lock, std::chrono::milliseconds(intervalMs), [this] { return stop_; })) break;
        playedFrame_ = (playedFrame_ + 1) % frameCount;
    }
}

}  // namespace vcl::win32gui
