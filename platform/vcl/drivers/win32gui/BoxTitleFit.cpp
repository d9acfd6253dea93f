// BoxTitleFit: the title measured in the caption font, the box widened around its buttons.
#include "vcl/drivers/win32gui/BoxTitleFit.h"

#include <string>

namespace vcl::win32gui {

namespace {

// Space between the caption's text and the frame, and between the text and the close box.
constexpr int CaptionPadding = 8;

// A device context of the screen with a font selected, both given back with the object.
class ScreenTextMeasure {
public:
    explicit ScreenTextMeasure(const LOGFONTW& font)
        : screen_(::GetDC(nullptr)), font_(::CreateFontIndirectW(&font)),
          previous_(screen_ != nullptr && font_ != nullptr ? ::SelectObject(screen_, font_) : nullptr)
    {
    }
    ~ScreenTextMeasure()
    {
        if (previous_ != nullptr) ::SelectObject(screen_, previous_);
        if (font_ != nullptr) ::DeleteObject(font_);
        if (screen_ != nullptr) ::ReleaseDC(nullptr, screen_);
    }
    ScreenTextMeasure(const ScreenTextMeasure&) = delete;
    ScreenTextMeasure& operator=(const ScreenTextMeasure&) = delete;

    int WidthOf(const std::wstring& text) const
    {
        SIZE extent{};
        if (previous_ == nullptr ||
            ::GetTextExtentPoint32W(screen_, text.c_str(), static_cast<int>(text.size()), &extent) == FALSE) {
            return 0;
        }
        return extent.cx;
    }

private:
    HDC screen_;
    HFONT font_;
    HGDIOBJ previous_;
};

std::wstring TitleOf(HWND window)
{
    std::wstring title(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    title.resize(static_cast<std::size_t>(::GetWindowTextW(window, title.data(), static_cast<int>(title.size()))));
    return title;
}

// The width the box's frame needs for its whole title and the close box beside it.
int WidthForTitle(HWND box)
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0) == FALSE) return 0;
    const int text = ScreenTextMeasure(metrics.lfCaptionFont).WidthOf(TitleOf(box));
    const int frame = 2 * ::GetSystemMetrics(SM_CXFIXEDFRAME);
    return frame + CaptionPadding + text + CaptionPadding + metrics.iCaptionWidth;
}

BOOL CALLBACK ShiftChild(HWND child, LPARAM shift)
{
    RECT place{};
    ::GetWindowRect(child, &place);
    ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&place), 2);
    wchar_t windowClass[16] = {};
    ::GetClassNameW(child, windowClass, 16);
    // The buttons stay in the middle; the icon and the text keep their place on the left.
    if (::lstrcmpiW(windowClass, L"Button") == 0) {
        ::SetWindowPos(child, nullptr, place.left + static_cast<int>(shift), place.top, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return TRUE;
}

void WidenToTitle(HWND box)
{
    RECT frame{};
    ::GetWindowRect(box, &frame);
    const int missing = WidthForTitle(box) - (frame.right - frame.left);
    if (missing <= 0) return;
    ::SetWindowPos(box, nullptr, frame.left - missing / 2, frame.top, frame.right - frame.left + missing,
                   frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
    ::EnumChildWindows(box, ShiftChild, missing / 2);
}

// A message box is a dialog of the system's dialog class; it is sized by the time it is activated.
LRESULT CALLBACK FitOnActivation(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE) {
        const HWND window = reinterpret_cast<HWND>(wParam);
        wchar_t windowClass[16] = {};
        ::GetClassNameW(window, windowClass, 16);
        if (::lstrcmpW(windowClass, L"#32770") == 0) WidenToTitle(window);
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

BoxTitleFit::BoxTitleFit() : hook_(::SetWindowsHookExW(WH_CBT, FitOnActivation, nullptr, ::GetCurrentThreadId())) {}

BoxTitleFit::~BoxTitleFit()
{
    if (hook_ != nullptr) ::UnhookWindowsHookEx(hook_);
}

}  // namespace vcl::win32gui
