// The Win32 driver's peers: forms as top-level windows with a dialog frame, and the system's own controls.
#include "vcl/ComCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/drivers/win32gui/OwnClip.h"
#include "vcl/drivers/win32gui/Win32Driver.h"

#include <algorithm>
#include <commctrl.h>

#include <map>
#include <memory>
#include <vector>

namespace vcl::win32gui {

namespace {

// What a form's window hears of its controls: each control answers the commands sent with its id.
class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    virtual void Command(WORD code) = 0;
    // The text colour of a static control; none for the system's.
    virtual std::optional<COLORREF> TextColor() const { return std::nullopt; }
};

class Win32FormPeer : public FormPeer {
public:
    Win32FormPeer(Win32Driver& driver, TForm& form) : driver_(driver), form_(form)
    {
        window_ = ::CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, FormClass, L"", Style(), CW_USEDEFAULT,
                                    CW_USEDEFAULT, form.Width(), form.Height(), nullptr, nullptr,
                                    ::GetModuleHandleW(nullptr), nullptr);
        ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~Win32FormPeer() override { ::DestroyWindow(window_); }
    Win32FormPeer(const Win32FormPeer&) = delete;
    Win32FormPeer& operator=(const Win32FormPeer&) = delete;

    HWND Window() const { return window_; }
    Win32Driver& Driver() { return driver_; }

    int Register(CommandTarget& target)
    {
        const int id = nextId_++;
        targets_[id] = &target;
        return id;
    }
    void Unregister(int id) { targets_.erase(id); }

    void Sync() override
    {
        ::SetWindowTextW(window_, WideOf(form_.Caption()).c_str());
        // The form's size is its client area; the frame comes around it.
        RECT frame{0, 0, form_.Width(), form_.Height()};
        ::AdjustWindowRectEx(&frame, Style(), FALSE, WS_EX_DLGMODALFRAME);
        ::SetWindowPos(window_, nullptr, form_.Left(), form_.Top(), frame.right - frame.left, frame.bottom - frame.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        // The tab order is the order of the children.
        HWND previous = HWND_TOP;
        for (TWinControl* control : form_.TabList()) {
            const HWND child = ChildOf(control);
            if (child == nullptr) continue;
            ::SetWindowPos(child, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            previous = child;
        }
        ::InvalidateRect(window_, nullptr, TRUE);
    }

    void Show() override
    {
        ::ShowWindow(window_, SW_SHOW);
        ::SetForegroundWindow(window_);
        if (const HWND first = ::GetNextDlgTabItem(window_, nullptr, FALSE)) ::SetFocus(first);
    }

    void Hide() override { ::ShowWindow(window_, SW_HIDE); }

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam)
    {
        switch (message) {
        case WM_CLOSE: driver_.Guarded([this] { form_.Close(); }); return 0;
        case WM_ACTIVATE:
            // The control that had the focus gets it back when the form is active again (after a
            // box, say), as a VCL form's active control does; the first in the tab order at first.
            if (LOWORD(wParam) == WA_INACTIVE) {
                const HWND focused = ::GetFocus();
                if (focused != nullptr && ::IsChild(window_, focused)) lastFocused_ = focused;
            } else {
                const HWND next = lastFocused_ != nullptr && ::IsWindow(lastFocused_) && ::IsChild(window_, lastFocused_)
                                      ? lastFocused_
                                      : ::GetNextDlgTabItem(window_, nullptr, FALSE);
                if (next != nullptr) ::SetFocus(next);
            }
            return 0;
        case WM_COMMAND: {
            // Esc comes as IDCANCEL and closes nothing; the close box asks the form.
            const auto target = targets_.find(LOWORD(wParam));
            if (target != targets_.end()) target->second->Command(HIWORD(wParam));
            return 0;
        }
        case WM_CTLCOLORSTATIC: {
            const HDC device = reinterpret_cast<HDC>(wParam);
            ::SetBkMode(device, TRANSPARENT);
            const auto id = static_cast<int>(::GetDlgCtrlID(reinterpret_cast<HWND>(lParam)));
            const auto target = targets_.find(id);
            if (target != targets_.end()) {
                if (const auto color = target->second->TextColor()) ::SetTextColor(device, *color);
            }
            return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
        }
        default: return ::DefWindowProcW(window_, message, wParam, lParam);
        }
    }

    // The window of a control of this form, once its peer made one.
    std::map<TWinControl*, HWND> children;

private:
    static DWORD Style() { return WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN; }
    HWND ChildOf(TWinControl* control) const
    {
        const auto found = children.find(control);
        return found == children.end() ? nullptr : found->second;
    }

    Win32Driver& driver_;
    TForm& form_;
    HWND window_ = nullptr;
    HWND lastFocused_ = nullptr;
    std::map<int, CommandTarget*> targets_;
    int nextId_ = 100;
};

Win32FormPeer* FormOf(TControl& control)
{
    if (control.Parent() == nullptr) return nullptr;
    return dynamic_cast<Win32FormPeer*>(control.Parent()->Peer());
}

// One system control of a control inside its form's window; the window goes with the peer.
class ChildPeer : public ControlPeer, public CommandTarget {
public:
    ChildPeer(TControl& control, Win32FormPeer& form, const wchar_t* windowClass, DWORD style, DWORD extendedStyle = 0)
        : control_(control), form_(form), id_(form.Register(*this))
    {
        window_ = ::CreateWindowExW(extendedStyle, windowClass, L"", WS_CHILD | style, 0, 0, 0, 0, form.Window(),
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)), ::GetModuleHandleW(nullptr),
                                    nullptr);
        if (auto* windowed = dynamic_cast<TWinControl*>(&control)) form.children[windowed] = window_;
    }
    ~ChildPeer() override
    {
        if (auto* windowed = dynamic_cast<TWinControl*>(&control_)) form_.children.erase(windowed);
        form_.Unregister(id_);
        ::DestroyWindow(window_);
    }
    ChildPeer(const ChildPeer&) = delete;
    ChildPeer& operator=(const ChildPeer&) = delete;

    void Sync() override
    {
        ::SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(form_.Driver().FontOf(control_.Font())), FALSE);
        ::SetWindowPos(window_, nullptr, control_.Left(), control_.Top(), control_.Width(), control_.Height(),
                       SWP_NOZORDER | SWP_NOACTIVATE);
        ::ShowWindow(window_, control_.Visible() ? SW_SHOWNA : SW_HIDE);
        SyncKind();
        ::InvalidateRect(window_, nullptr, TRUE);
    }

    void Command(WORD) override {}

protected:
    virtual void SyncKind() {}
    HWND Window() const { return window_; }
    Win32Driver& Driver() { return form_.Driver(); }
    void SetText(const std::string& text)
    {
        const std::wstring wanted = WideOf(text);
        std::vector<wchar_t> shown(static_cast<std::size_t>(::GetWindowTextLengthW(window_)) + 1);
        ::GetWindowTextW(window_, shown.data(), static_cast<int>(shown.size()));
        // Setting the same text again would move the caret to the end.
        if (wanted != shown.data()) ::SetWindowTextW(window_, wanted.c_str());
    }

private:
    TControl& control_;
    Win32FormPeer& form_;
    int id_;
    HWND window_ = nullptr;
};

// A label shows its whole caption on one line, as the VCL's self-sizing labels do: where the
// system's font for the layout's is wider than the one the layout was made with, the label grows.
class LabelPeer : public ChildPeer {
public:
    LabelPeer(TLabel& label, Win32FormPeer& form)
        : ChildPeer(label, form, L"STATIC", SS_LEFTNOWORDWRAP), label_(label)
    {
    }
    std::optional<COLORREF> TextColor() const override { return ColorOf(label_.Font().Color); }

protected:
    void SyncKind() override
    {
        SetText(label_.Caption());
        const SIZE text = TextExtent(WideOf(label_.Caption()));
        if (text.cx > label_.Width() || text.cy > label_.Height()) {
            ::SetWindowPos(Window(), nullptr, 0, 0, std::max<int>(text.cx, label_.Width()),
                           std::max<int>(text.cy, label_.Height()), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }

private:
    SIZE TextExtent(const std::wstring& text) const
    {
        SIZE extent{0, 0};
        const HDC device = ::GetDC(Window());
        const HGDIOBJ old = ::SelectObject(device, reinterpret_cast<HGDIOBJ>(::SendMessageW(Window(), WM_GETFONT, 0, 0)));
        ::GetTextExtentPoint32W(device, text.c_str(), static_cast<int>(text.size()), &extent);
        ::SelectObject(device, old);
        ::ReleaseDC(Window(), device);
        return extent;
    }

private:
    TLabel& label_;
};

class EditPeer : public ChildPeer {
public:
    EditPeer(TEdit& edit, Win32FormPeer& form)
        : ChildPeer(edit, form, L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE), edit_(edit)
    {
    }

    void Command(WORD code) override
    {
        if (code != EN_CHANGE) return;
        std::vector<wchar_t> typed(static_cast<std::size_t>(::GetWindowTextLengthW(Window())) + 1);
        ::GetWindowTextW(Window(), typed.data(), static_cast<int>(typed.size()));
        Driver().Guarded([this, text = AnsiOf(typed.data())] { edit_.TextEditedByUser(text); });
    }

protected:
    void SyncKind() override { SetText(edit_.Text()); }

private:
    TEdit& edit_;
};

class ButtonPeer : public ChildPeer {
public:
    ButtonPeer(TButton& button, Win32FormPeer& form)
        : ChildPeer(button, form, L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON), button_(button)
    {
    }

    // A click, Space, or Enter while it has the focus (the dialog keys of the pump).
    void Command(WORD code) override
    {
        if (code == BN_CLICKED) Driver().Guarded([this] { button_.Click(); });
    }

protected:
    void SyncKind() override { SetText(button_.Caption()); }

private:
    TButton& button_;
};

// Whether the environment variable TAMBORELS_OWN_CLIP is 1.
bool OwnClipAsked()
{
    wchar_t value[2] = {};
    return ::GetEnvironmentVariableW(L"TAMBORELS_OWN_CLIP", value, 2) == 1 && value[0] == L'1';
}

// The shell's own copy-files clip, played by the system on a thread of its own, so that it
// moves while the run waits for tar; where shell32 has no such clip, our own drawing.
class ClipPeer : public ChildPeer {
public:
    ClipPeer(TAnimate& animate, Win32FormPeer& form)
        : ChildPeer(animate, form, ANIMATE_CLASSW, ACS_CENTER | ACS_TRANSPARENT), animate_(animate)
    {
        shell_ = ::LoadLibraryExW(L"shell32.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
        // 161 is the shell's copy-files clip. The tests can ask for our own where a shell32 has
        // one (Wine's placeholder), to see the clip that real Windows, whose shell32 has none, shows.
        opened_ = shell_ != nullptr && !OwnClipAsked() &&
                  ::SendMessageW(Window(), ACM_OPENW, reinterpret_cast<WPARAM>(shell_),
                                                 reinterpret_cast<LPARAM>(MAKEINTRESOURCEW(161))) != 0;
        if (!opened_) own_ = std::make_unique<OwnClip>(Window(), animate_);
    }
    ~ClipPeer() override
    {
        own_.reset();
        if (shell_ != nullptr) ::FreeLibrary(shell_);
    }

protected:
    void SyncKind() override
    {
        if (own_) {
            own_->Follow();
            return;
        }
        if (animate_.Active() == playing_) return;
        playing_ = animate_.Active();
        if (playing_) {
            ::SendMessageW(Window(), ACM_PLAY, static_cast<WPARAM>(-1), MAKELPARAM(0, 0xFFFF));
        } else {
            ::SendMessageW(Window(), ACM_STOP, 0, 0);
        }
    }

private:
    TAnimate& animate_;
    HMODULE shell_ = nullptr;
    bool opened_ = false;
    bool playing_ = false;
    std::unique_ptr<OwnClip> own_;
};

class BarPeer : public ChildPeer {
public:
    BarPeer(TProgressBar& bar, Win32FormPeer& form) : ChildPeer(bar, form, PROGRESS_CLASSW, 0), bar_(bar) {}

protected:
    void SyncKind() override
    {
        ::SendMessageW(Window(), PBM_SETRANGE32, static_cast<WPARAM>(bar_.Min()), static_cast<LPARAM>(bar_.Max()));
        ::SendMessageW(Window(), PBM_SETPOS, static_cast<WPARAM>(bar_.Position()), 0);
    }

private:
    TProgressBar& bar_;
};

template <class Peer, class Control>
std::unique_ptr<ControlPeer> PeerIn(Control& control)
{
    Win32FormPeer* form = FormOf(control);
    if (form == nullptr) return nullptr;
    return std::make_unique<Peer>(control, *form);
}

}  // namespace

LRESULT CALLBACK FormProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* form = reinterpret_cast<Win32FormPeer*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (form == nullptr) return ::DefWindowProcW(window, message, wParam, lParam);
    return form->Handle(message, wParam, lParam);
}

std::unique_ptr<FormPeer> Win32Driver::CreatePeer(TForm& form) { return std::make_unique<Win32FormPeer>(*this, form); }

std::unique_ptr<ControlPeer> Win32Driver::CreatePeer(TLabel& label) { return PeerIn<LabelPeer>(label); }

std::unique_ptr<ControlPeer> Win32Driver::CreatePeer(TEdit& edit) { return PeerIn<EditPeer>(edit); }

std::unique_ptr<ControlPeer> Win32Driver::CreatePeer(TButton& button) { return PeerIn<ButtonPeer>(button); }

std::unique_ptr<ControlPeer> Win32Driver::CreatePeer(TAnimate& animate) { return PeerIn<ClipPeer>(animate); }

std::unique_ptr<ControlPeer> Win32Driver::CreatePeer(TProgressBar& progressBar) { return PeerIn<BarPeer>(progressBar); }

}  // namespace vcl::win32gui
