// The FLTK driver: set-up, the clock, the event pump and the hand-over of errors raised in callbacks.
#include "vcl/drivers/fltk/FltkDriver.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <chrono>
#include <cstdlib>

namespace vcl::fltk {

namespace {

// What FLTK itself takes for "no time-out".
constexpr double Forever = 1e20;

}  // namespace

void FltkDriver::Initialize()
{
    Fl::scheme("none");
    // Classic Windows: grey button face, white fields, navy selection.
    Fl::background(212, 208, 200);
    Fl::background2(255, 255, 255);
    Fl::foreground(0, 0, 0);
    Fl::set_color(FL_SELECTION_COLOR, 10, 36, 106);
    Fl::visible_focus(1);
    Fl_Window::default_xclass("tamborels-setup");
    // The display opens with the first window or box shown, not here: a run that shows
    // none (/VERYSILENT) must work where there is no display at all.
}

std::int64_t FltkDriver::Now()
{
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
}

void FltkDriver::HandlePending()
{
    Fl::check();
    HandOnCaught();
}

void FltkDriver::WaitAndHandle(std::optional<std::int64_t> timeoutMs)
{
    Fl::wait(timeoutMs ? static_cast<double>(*timeoutMs) / 1000.0 : Forever);
    HandOnCaught();
}

ScreenExtent FltkDriver::ScreenSize()
{
    OpenDisplay();
    return {Fl::w(), Fl::h()};
}

std::optional<std::string> FltkDriver::WhyNoScreen()
{
    try {
        OpenDisplay();
    } catch (const NoScreen& none) {
        return none.what();
    }
    return std::nullopt;
}

Fl_Color ColorOf(TColor color)
{
    if ((color & clSystemColor) != 0) {
        switch (color & 0xFF) {
        case 5: return FL_WHITE;                      // clWindow
        case 13: return fl_rgb_color(10, 36, 106);    // clHighlight
        case 15: return fl_rgb_color(212, 208, 200);  // clBtnFace
        case 16: return fl_rgb_color(128, 128, 128);  // clBtnShadow
        default: return FL_BLACK;                     // clWindowText and the other texts
        }
    }
    return fl_rgb_color(static_cast<uchar>(color & 0xFF), static_cast<uchar>((color >> 8) & 0xFF),
                        static_cast<uchar>((color >> 16) & 0xFF));
}

Fl_Font FaceOf(const TFont& font)
{
    const bool bold = font.Style.Contains(TFontStyle::fsBold);
    const bool italic = font.Style.Contains(TFontStyle::fsItalic);
    if (bold && italic) return FL_HELVETICA_BOLD_ITALIC;
    if (bold) return FL_HELVETICA_BOLD;
    if (italic) return FL_HELVETICA_ITALIC;
    return FL_HELVETICA;
}

Fl_Fontsize SizeOf(const TFont& font)
{
    // Helvetica (DejaVu Sans on Debian) at the character height that the form
    // asks for runs about a fifth wider than MS Sans Serif, and still fits the labels' places.
    return static_cast<Fl_Fontsize>(std::abs(font.Height));
}

}  // namespace vcl::fltk

std::unique_ptr<vcl::Driver> vcl::CreateDriver() { return std::make_unique<vcl::fltk::FltkDriver>(); }
