// The Win32 driver (the Windows program's real windows): the driver, its pump, and the helpers its peers share.
#pragma once

#include "vcl/Driver.h"
#include "vcl/Graphics.h"

#include <windows.h>

#include <map>
#include <string>

namespace vcl::win32gui {

class Win32Driver : public Driver {
public:
    ~Win32Driver() override;

    void Initialize() override;
    std::int64_t Now() override;
    void HandlePending() override;
    void WaitAndHandle(std::optional<std::int64_t> timeoutMs) override;
    ScreenExtent ScreenSize() override;
    std::unique_ptr<BoxPeer> OpenBox(const BoxRequest& request) override;
    std::unique_ptr<FormPeer> CreatePeer(TForm& form) override;
    std::unique_ptr<ControlPeer> CreatePeer(TLabel& label) override;
    std::unique_ptr<ControlPeer> CreatePeer(TEdit& edit) override;
    std::unique_ptr<ControlPeer> CreatePeer(TButton& button) override;
    std::unique_ptr<ControlPeer> CreatePeer(TAnimate& animate) override;
    std::unique_ptr<ControlPeer> CreatePeer(TProgressBar& progressBar) override;

    // The font of the layout (MS Sans Serif, Arial), made once for each size and style.
    HFONT FontOf(const TFont& font);

private:
    std::map<std::wstring, HFONT> fonts_;
};

// The colour that a VCL colour stands for, system colours as the system shows them.
COLORREF ColorOf(TColor color);

// 8-bit text of the model (UTF-8, the program's code page) as the wide API takes it, and back.
std::wstring WideOf(const std::string& text);
std::string AnsiOf(const std::wstring& text);

// The window class of the forms, registered in Initialize.
inline constexpr const wchar_t* FormClass = L"TamborelsForm";

// The procedure of the forms' windows.
LRESULT CALLBACK FormProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace vcl::win32gui
