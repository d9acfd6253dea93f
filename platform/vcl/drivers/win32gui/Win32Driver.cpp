// The Win32 driver: set-up, the clock, the pump with the dialog keys, message boxes, fonts and colours.
#include "vcl/drivers/win32gui/Win32Driver.h"

#include "vcl/drivers/win32gui/BoxTitleFit.h"

#include "vcl/Forms.h"
#include "vcl/drivers/win32gui/WindowClass.h"

#include "win32/CodePage.h"

#include <commctrl.h>

#include <optional>

namespace vcl::win32gui {

namespace {

// The driver whose pump a box's timer serves; one program has one.
Win32Driver* activeDriver = nullptr;

// While a box waits for its answer in the system's own loop, the model's timers (the bar, the
// clip) tick on from here, as the original's windows did behind their boxes.
void CALLBACK ServeModelWhileBoxIsOpen(HWND, UINT, UINT_PTR, DWORD)
{
    if (activeDriver == nullptr) return;
    activeDriver->Guarded([] { Application->ProcessMessages(); });
}

// The system's Yes/No box takes no Esc; the question of the setup takes it as No, as its VCL box did.
LRESULT CALLBACK EscapeAnswersNo(int code, WPARAM wParam, LPARAM lParam)
{
    auto* message = reinterpret_cast<MSG*>(lParam);
    if (code == MSGF_DIALOGBOX && message->message == WM_KEYDOWN && message->wParam == VK_ESCAPE) {
        ::PostMessageW(::GetAncestor(message->hwnd, GA_ROOT), WM_COMMAND, IDNO, 0);
        return TRUE;
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

// Presses the push button that has the keyboard focus; false where no such button has it.
bool PressFocusedButton()
{
    const HWND focused = ::GetFocus();
    if (focused == nullptr) return false;
    wchar_t windowClass[16] = {};
    ::GetClassNameW(focused, windowClass, 16);
    const auto kind = ::GetWindowLongPtrW(focused, GWL_STYLE) & BS_TYPEMASK;
    if (::lstrcmpiW(windowClass, L"Button") != 0 || (kind != BS_PUSHBUTTON && kind != BS_DEFPUSHBUTTON)) return false;
    ::SendMessageW(focused, BM_CLICK, 0, 0);
    return true;
}

// A timer of this thread, killed with the object.
class ThreadTimer {
public:
    ThreadTimer(UINT milliseconds, TIMERPROC tick) : id_(::SetTimer(nullptr, 0, milliseconds, tick)) {}
    ~ThreadTimer()
    {
        if (id_ != 0) ::KillTimer(nullptr, id_);
    }
    ThreadTimer(const ThreadTimer&) = delete;
    ThreadTimer& operator=(const ThreadTimer&) = delete;

private:
    UINT_PTR id_;
};

// A message filter of this thread's dialogs, taken off with the object.
class DialogKeyHook {
public:
    explicit DialogKeyHook(HOOKPROC filter)
        : hook_(::SetWindowsHookExW(WH_MSGFILTER, filter, nullptr, ::GetCurrentThreadId()))
    {
    }
    ~DialogKeyHook()
    {
        if (hook_ != nullptr) ::UnhookWindowsHookEx(hook_);
    }
    DialogKeyHook(const DialogKeyHook&) = delete;
    DialogKeyHook& operator=(const DialogKeyHook&) = delete;

private:
    HHOOK hook_;
};

class Win32Box : public BoxPeer {
public:
    explicit Win32Box(std::optional<TModalResult> answer) : answer_(answer) {}
    std::optional<TModalResult> Answer() override { return answer_; }

private:
    std::optional<TModalResult> answer_;
};

UINT BoxStyle(const BoxRequest& request)
{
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
    for (const auto& font : fonts_) ::DeleteObject(font.second);
    if (activeDriver == this) activeDriver = nullptr;
}

void Win32Driver::Initialize()
{
    activeDriver = this;
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_PROGRESS_CLASS | ICC_ANIMATE_CLASS};
    ::InitCommonControlsEx(&controls);
    RegisterWindowClass(FormClass, FormProcedure);
}

std::int64_t Win32Driver::Now() { return static_cast<std::int64_t>(::GetTickCount64()); }

void Win32Driver::HandlePending()
{
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
        // Tab and Space as in a dialog; Esc is left to the form. Enter presses the focused button
        // itself: the dialog manager would press only a default button, and a form has none.
        if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN && PressFocusedButton()) continue;
        const HWND top = message.hwnd != nullptr ? ::GetAncestor(message.hwnd, GA_ROOT) : nullptr;
        if (top != nullptr && ::IsDialogMessageW(top, &message) != FALSE) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    HandOnCaught();
}

void Win32Driver::WaitAndHandle(std::optional<std::int64_t> timeoutMs)
{
    const DWORD timeout = timeoutMs ? static_cast<DWORD>(*timeoutMs) : INFINITE;
    ::MsgWaitForMultipleObjectsEx(0, nullptr, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    HandlePending();
}

ScreenExtent Win32Driver::ScreenSize() { return {::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)}; }

std::unique_ptr<BoxPeer> Win32Driver::OpenBox(const BoxRequest& request)
{
    int pressed = 0;
    {
        const ThreadTimer ticker(100, ServeModelWhileBoxIsOpen);
        const BoxTitleFit wholeTitle;
        std::optional<DialogKeyHook> escape;
        if (request.Buttons.size() == 2) escape.emplace(EscapeAnswersNo);
        pressed = ::MessageBoxW(::GetActiveWindow(), WideOf(request.Text).c_str(), WideOf(request.Caption).c_str(),
                                BoxStyle(request));
    }
    HandOnCaught();
    switch (pressed) {
    case IDYES: return std::make_unique<Win32Box>(mrYes);
    case IDNO: return std::make_unique<Win32Box>(mrNo);
    case IDOK: return std::make_unique<Win32Box>(mrOk);
    default: return std::make_unique<Win32Box>(request.CancelResult);
    }
}

HFONT Win32Driver::FontOf(const TFont& font)
{
    const bool bold = font.Style.Contains(TFontStyle::fsBold);
    const bool italic = font.Style.Contains(TFontStyle::fsItalic);
    const std::wstring face = WideOf(font.Name);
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
    return ::win32::WideToAnsi(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

}  // namespace vcl::win32gui

std::unique_ptr<vcl::Driver> vcl::CreateDriver() { return std::make_unique<vcl::win32gui::Win32Driver>(); }
