// Our own copy-files clip for the Win32 driver, where shell32 has none: the clip's shapes drawn with GDI into a
// buffer, and played by a vcl::ClipPlayer.
#include "vcl/drivers/win32gui/OwnClip.h"

#include "vcl/ComCtrls.h"
#include "vcl/drivers/win32gui/WindowClass.h"

#include <cmath>
#include <vector>

namespace vcl::win32gui {

namespace {

constexpr const wchar_t* ClipClass = L"TamborelsCopyFilesClip";

COLORREF ColourOf(const ClipColour& colour) { return RGB(colour.red, colour.green, colour.blue); }

POINT PointOf(const ClipPoint& point)
{
    return {static_cast<LONG>(std::lround(point.x)), static_cast<LONG>(std::lround(point.y))};
}

// Fills and outlines a shape, or draws it as a line, and leaves the device's pen and brush as they were.
void DrawShape(HDC device, const ClipShape& shape)
{
    std::vector<POINT> points;
    for (const ClipPoint& point : shape.points) points.push_back(PointOf(point));
    const HPEN pen = ::CreatePen(PS_SOLID, 1, ColourOf(shape.edge));
    const HGDIOBJ oldPen = ::SelectObject(device, pen);
    if (shape.fill) {
        const HBRUSH brush = ::CreateSolidBrush(ColourOf(*shape.fill));
        const HGDIOBJ oldBrush = ::SelectObject(device, brush);
        ::Polygon(device, points.data(), static_cast<int>(points.size()));
        ::SelectObject(device, oldBrush);
        ::DeleteObject(brush);
    } else {
        ::Polyline(device, points.data(), static_cast<int>(points.size()));
    }
    ::SelectObject(device, oldPen);
    ::DeleteObject(pen);
}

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

// The clip's window class, registered with the first clip and kept for the program's life.
const wchar_t* RegisteredClipClass()
{
    static const wchar_t* const registered = [] {
        RegisterWindowClass(ClipClass, ClipProcedure);
        return ClipClass;
    }();
    return registered;
}

}  // namespace

OwnClip::OwnClip(HWND parent, const TAnimate& animate) : animate_(animate)
{
    window_ = ::CreateWindowExW(0, RegisteredClipClass(), L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent, nullptr,
                                ::GetModuleHandleW(nullptr), nullptr);
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

OwnClip::~OwnClip()
{
    player_.reset();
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
        player_.reset();
    }
    ::InvalidateRect(window_, nullptr, FALSE);
}

void OwnClip::Paint(HDC device) const
{
    PaintFrame(device, player_ ? player_->Frame() : animate_.CurrentFrame(), animate_.FrameCount());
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
    if (frameCount > 0) {
        for (const ClipShape& shape : CopyFilesFrame(client.right, client.bottom, frame, frameCount)) {
            DrawShape(buffer, shape);
        }
    }
    ::BitBlt(device, 0, 0, client.right, client.bottom, buffer, 0, 0, SRCCOPY);
    ::SelectObject(buffer, old);
    ::DeleteObject(picture);
    ::DeleteDC(buffer);
}

// The player draws each frame straight into the window's device context, which any thread of the
// program may do; the window's own painting shows the same frame. It reads nothing of the model.
void OwnClip::StartPlaying()
{
    if (player_) return;
    const int frameCount = animate_.FrameCount();
    player_ = std::make_unique<ClipPlayer>(frameCount, animate_.FrameIntervalMs(), animate_.CurrentFrame(),
                                           [this, frameCount](int frame) {
                                               if (const HDC device = ::GetDC(window_)) {
                                                   PaintFrame(device, frame, frameCount);
                                                   ::ReleaseDC(window_, device);
                                               }
                                           });
}

}  // namespace vcl::win32gui
