// The FLTK driver (FLTK 1.3 on X11): the driver, its colour and font choices, and the helpers its peers share.
#pragma once

#include "vcl/Driver.h"
#include "vcl/Graphics.h"

#include <FL/Enumerations.H>

class Fl_Window;

namespace vcl::fltk {

class FltkDriver : public Driver {
public:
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

protected:
    std::optional<std::string> WhyNoScreen() override;
};

// The colour that a VCL colour stands for, system colours as classic Windows shows them.
Fl_Color ColorOf(TColor color);
// FLTK's Helvetica family in place of MS Sans Serif and Arial, at the pixel size that matches Height.
Fl_Font FaceOf(const TFont& font);
Fl_Fontsize SizeOf(const TFont& font);

// Connects to the X server named by DISPLAY, once; throws NoScreen when there is none.
void OpenDisplay();

// Gives `window` the keyboard focus once it is on the screen, as Windows does
// with a window it activates; X alone leaves the focus where the pointer is.
void GiveKeyboardFocus(Fl_Window& window);

}  // namespace vcl::fltk
