// The Win32 driver: set-up, the clock, the pump with the dialog keys, message boxes, fonts and colours.
#include "vcl/win32/Win32Driver.h"

#include "vcl/Forms.h"

#include "win32/CodePage.h"

#include <commctrl.h>

#include <utility>

namespace vcl::windows {

namespace {

// The driver whose pump a box's timer serves; one program has one.
Win32Driver* activeDriver = nullptr;

// While a box waits for its answer in the system's own loop, the model's timers (the bar, the
// clip) tick on from here, as the original's windows did behind their boxes.
void CALLBACK ServeModelWhileBoxIsOpen(HWND, UINT, UINT_PTR, DWORD)
{
    // A timer procedure is handed no driver, so it finds one through this variable, which is null
    // before Initialize and again once that driver is destroyed.
    if (activeDriver == nullptr) return;
    // An exception must not unwind through the system's message loop, so Guarded keeps it and
    // OpenBox throws it on after MessageBoxW has returned.
    activeDriver->Guarded([] { Application->ProcessMessages(); });
}

class Win32Box : public BoxPeer {
public:
    explicit Win32Box(std::optional<TModalResult> answer) : answer_(answer) {}
    std::optional<TModalResult> Answer() override { return answer_; }

private:
    std::optional<TModalResult> answer_;
};

// Only a request with exactly two buttons becomes a yes/no box. Two buttons with mtWarning and a
// default of mrNo, for example, give MB_YESNO, MB_DEFBUTTON2 and MB_ICONWARNING on top of the base
// style.
UINT BoxStyle(const BoxRequest& request)
{
    // MB_TASKMODAL disables the thread's top-level windows even when the box has no owner, as when
    // GetActiveWindow gives null.
    UINT style = MB_TASKMODAL | MB_SETFOREGROUND;
    const bool question = request.Buttons.size() == 2;
    style |= question ? MB_YESNO : MB_OK;
    if (question && request.DefaultResult == mrNo) style |= MB_DEFBUTTON2;
    switch (request.Type) {
    case TMsgDlgType::mtWarning: style |= MB_ICONWARNING; break;
    case TMsgDlgType::mtError: style |= MB_ICONERROR; break;
    case TMsgDlgType::mtInformation: style |= MB_ICONINFORMATION; break;
    case TMsgDlgType::mtConfirmation: style |= MB_ICONQUESTION; break;
    case TMsgDlgType::mtCustom: break;
    }
    return style;
}

}  // namespace

Win32Driver::~Win32Driver()
{
    // The cache owns its fonts, so callers of FontOf must not delete them, nor use them after the
    // driver is gone.
    for (const auto& font : fonts_) ::DeleteObject(font.second);
    if (activeDriver == this) activeDriver = nullptr;
}

void Win32Driver::Initialize()
{
    activeDriver = this;
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_PROGRESS_CLASS | ICC_ANIMATE_CLASS};
    ::InitCommonControlsEx(&controls);
    WNDCLASSEXW form{};
    form.cbSize = sizeof form;
    form.lpfnWndProc = FormProcedure;
    form.hInstance = ::GetModuleHandleW(nullptr);
    form.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW, in its wide form
    form.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
    form.lpszClassName = FormClass;
    ::RegisterClassExW(&form);
    // The copy keeps the instance, cursor and background; only the procedure and the name differ.
    WNDCLASSEXW clip = form;
    clip.lpfnWndProc = ClipProcedure;
    clip.lpszClassName = ClipClass;
    ::RegisterClassExW(&clip);
}

std::int64_t Win32Driver::Now() { return static_cast<std::int64_t>(::GetTickCount64()); }

void Win32Driver::HandlePending()
{
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
        // Tab, Enter and Space on the focused button, as in a dialog; Esc is left to the form.
        const HWND top = message.hwnd != nullptr ? ::GetAncestor(message.hwnd, GA_ROOT) : nullptr;
        // TRUE means the message has been dealt with already; dispatching it as well would handle
        // the key twice.
        if (top != nullptr && ::IsDialogMessageW(top, &message) != FALSE) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    // Errors kept by Guarded leave only here, once the queue is empty and no DispatchMessageW of
    // this loop is on the stack.
    HandOnCaught();
}

void Win32Driver::WaitAndHandle(std::optional<std::int64_t> timeoutMs)
{
    // Without a timeout the wait lasts until input comes. MWMO_INPUTAVAILABLE makes it return for
    // messages that were seen earlier but still lie in the queue.
    const DWORD timeout = timeoutMs ? static_cast<DWORD>(*timeoutMs) : INFINITE;
    ::MsgWaitForMultipleObjectsEx(0, nullptr, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    HandlePending();
}

ScreenExtent Win32Driver::ScreenSize() { return {::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)}; }

std::unique_ptr<BoxPeer> Win32Driver::OpenBox(const BoxRequest& request)
{
    // With no window the system chooses the timer's id itself, so the returned value is the one
    // KillTimer needs.
    const UINT_PTR ticker = ::SetTimer(nullptr, 0, 100, ServeModelWhileBoxIsOpen);
    const int pressed = ::MessageBoxW(::GetActiveWindow(), WideOf(request.Text).c_str(), WideOf(request.Caption).c_str(),
                                      BoxStyle(request));
    ::KillTimer(nullptr, ticker);
    // The timer is stopped first, so it does not outlive the box when this throws; the error then
    // takes the place of an answer.
    HandOnCaught();
    switch (pressed) {
    case IDYES: return std::make_unique<Win32Box>(mrYes);
    case IDNO: return std::make_unique<Win32Box>(mrNo);
    case IDOK: return std::make_unique<Win32Box>(mrOk);
    // MessageBoxW returns 0 when it cannot show the box, which counts as a cancel.
    default: return std::make_unique<Win32Box>(request.CancelResult);
    }
}

void Win32Driver::Guarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (...) {
        // The first error wins; the handlers after it in the same batch of messages still run.
        if (!caught_) caught_ = std::current_exception();
    }
}

void Win32Driver::HandOnCaught()
{
    // The exchange empties caught_ before the throw, so an error is handed on once and the next
    // one can be kept.
    if (caught_) std::rethrow_exception(std::exchange(caught_, nullptr));
}

HFONT Win32Driver::FontOf(const TFont& font)
{
    const bool bold = font.Style.Contains(TFontStyle::fsBold);
    const bool italic = font.Style.Contains(TFontStyle::fsItalic);
    const std::wstring face = WideOf(font.Name);
    // Bold "Tahoma" of height -11 has the key "Tahoma/-11b", so each mix of face, height and style
    // is made once and then reused.
    const std::wstring key = face + L"/" + std::to_wstring(font.Height) + (bold ? L"b" : L"") + (italic ? L"i" : L"");
    if (const auto found = fonts_.find(key); found != fonts_.end()) return found->second;
    const HFONT made = ::CreateFontW(font.Height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, italic ? TRUE : FALSE, FALSE,
                                     FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                     DEFAULT_PITCH | FF_DONTCARE, face.c_str());
    fonts_.emplace(key, made);
    return made;
}

COLORREF ColorOf(TColor color)
{
    // For a system colour the low byte is the index GetSysColor takes. Otherwise red is lowest:
    // 0x00FF8040 gives red 0x40, green 0x80, blue 0xFF.
    if ((color & clSystemColor) != 0) return ::GetSysColor(static_cast<int>(color & 0xFF));
    return RGB(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

std::wstring WideOf(const std::string& text)
{
    const WideString wide = ::win32::AnsiToWide(text);
    return std::wstring(wide.begin(), wide.end());
}

std::string AnsiOf(const std::wstring& text)
{
    // wchar_t has 16 bits on Windows, so the same units can be viewed as char16_t without a copy.
    return ::win32::WideToAnsi(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

}  // namespace vcl::windows

std::unique_ptr<vcl::Driver> vcl::CreateDriver() { return std::make_unique<vcl::windows::Win32Driver>(); }
