// The FLTK driver's modal boxes: icon, text and buttons laid out as a Windows message box, with its keys.
#include "vcl/drivers/fltk/FltkDriver.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <memory>
#include <vector>

namespace vcl::fltk {

namespace {

constexpr int Margin = 12;
constexpr int IconSize = 32;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 23;
constexpr int ButtonGap = 6;
constexpr int TextWidthLimit = 420;
constexpr int LabelInset = 3;
constexpr int MinimumWidth = 200;

// The icon of a box type, drawn in code: a question mark, a stop sign, a warning or an information sign.
class IconWidget : public Fl_Widget {
public:
    IconWidget(int x, int y, TMsgDlgType type) : Fl_Widget(x, y, IconSize, IconSize), type_(type)
    {
        clear_visible_focus();
    }

    void draw() override
    {
        const char* sign = "?";
        Fl_Color disc = fl_rgb_color(40, 90, 200);
        if (type_ == TMsgDlgType::mtError) {
            sign = "X";
            disc = fl_rgb_color(200, 30, 30);
        } else if (type_ == TMsgDlgType::mtWarning) {
            sign = "!";
            disc = fl_rgb_color(230, 180, 20);
        } else if (type_ == TMsgDlgType::mtInformation) {
            sign = "i";
        }
        fl_color(disc);
        fl_pie(x(), y(), w(), h(), 0, 360);
        fl_color(fl_darker(disc));
        fl_arc(x(), y(), w(), h(), 0, 360);
        fl_color(FL_WHITE);
        fl_font(FL_HELVETICA_BOLD, 22);
        fl_draw(sign, x(), y(), w(), h(), FL_ALIGN_CENTER);
    }

private:
    TMsgDlgType type_;
};

// The box's text, shown as it is: an "&" in it is no accelerator.
class TextBox : public Fl_Box {
public:
    TextBox(int x, int y, int w, int h) : Fl_Box(x, y, w, h) { clear_flag(SHORTCUT_LABEL); }
};

// A push button; the box's default one wears the dark frame that Windows gives it.
class BoxButton : public Fl_Button {
public:
    BoxButton(int x, int y, const std::string& caption, TModalResult result, bool isDefault)
        : Fl_Button(x, y, ButtonWidth, ButtonHeight), result_(result), default_(isDefault)
    {
        copy_label(caption.c_str());
        set_flag(SHORTCUT_LABEL);
        box(FL_UP_BOX);
        down_box(FL_DOWN_BOX);
    }

    TModalResult Result() const { return result_; }

    void draw() override
    {
        Fl_Button::draw();
        if (!default_) return;
        fl_color(FL_BLACK);
        fl_rect(x(), y(), w(), h());
    }

private:
    TModalResult result_;
    bool default_;
};

class BoxWindow : public Fl_Double_Window {
public:
    explicit BoxWindow(const BoxRequest& request) : Fl_Double_Window(100, 100), request_(request)
    {
        const bool withIcon = request.Type != TMsgDlgType::mtCustom;
        const TFont font;
        fl_font(FaceOf(font), SizeOf(font));
        int textW = TextWidthLimit;
        int textH = 0;
        fl_measure(request.Text.c_str(), textW, textH, 0);
        // Room for the label's own inner margin, so that a measured line does not wrap again.
        textW = std::min(textW, TextWidthLimit) + 2 * LabelInset;

        const int textX = Margin + (withIcon ? IconSize + Margin : 0);
        const int contentH = std::max(textH, withIcon ? IconSize : 0);
        const int buttonCount = static_cast<int>(request.Buttons.size());
        const int buttonsW = buttonCount * ButtonWidth + std::max(buttonCount - 1, 0) * ButtonGap;
        const int width = std::max({textX + textW + Margin, buttonsW + 2 * Margin, MinimumWidth});
        const int buttonsY = Margin + contentH + 16;
        const int height = buttonsY + ButtonHeight + Margin;
        size(width, height);
        size_range(width, height, width, height);

        if (withIcon) new IconWidget(Margin, Margin, request.Type);
        auto* text = new TextBox(textX, Margin + (contentH - textH) / 2, textW, textH);
        text->box(FL_NO_BOX);
        text->align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
        text->labelfont(FaceOf(font));
        text->labelsize(SizeOf(font));
        text->copy_label(request.Text.c_str());

        int buttonX = (width - buttonsW) / 2;
        for (const vcl::BoxButton& wanted : request.Buttons) {
            auto* button =
                new BoxButton(buttonX, buttonsY, wanted.Caption, wanted.Result, wanted.Result == request.DefaultResult);
            button->labelfont(FaceOf(font));
            button->labelsize(SizeOf(font));
            button->callback(&BoxWindow::Pressed, this);
            buttons_.push_back(button);
            buttonX += ButtonWidth + ButtonGap;
        }
        end();
        copy_label(request.Caption.c_str());
        callback(&BoxWindow::Closed, this);
        set_modal();
    }

    std::optional<TModalResult> Answer() const { return answer_; }

    // The button that opens with the focus.
    void FocusInitialButton()
    {
        for (BoxButton* button : buttons_) {
            if (button->Result() == request_.InitialFocus()) button->take_focus();
        }
    }

    int handle(int event) override
    {
        if (event == FL_KEYBOARD || event == FL_SHORTCUT) {
            const int key = Fl::event_key();
            if (key == FL_Enter || key == FL_KP_Enter) return Finish(request_.ResultOf(BoxGesture::Enter, Focused()));
            if (key == FL_Escape) return Finish(request_.ResultOf(BoxGesture::Escape, Focused()));
        }
        return Fl_Double_Window::handle(event);
    }

private:
    TModalResult Focused() const
    {
        for (BoxButton* button : buttons_) {
            if (Fl::focus() == button) return button->Result();
        }
        return request_.InitialFocus();
    }

    int Finish(TModalResult result)
    {
        answer_ = result;
        hide();
        return 1;
    }

    static void Pressed(Fl_Widget* widget, void* data)
    {
        static_cast<BoxWindow*>(data)->Finish(static_cast<BoxButton*>(widget)->Result());
    }

    // The close button and Esc (when no key handler took it).
    static void Closed(Fl_Widget*, void* data)
    {
        auto* self = static_cast<BoxWindow*>(data);
        self->Finish(self->request_.ResultOf(BoxGesture::CloseBox, self->Focused()));
    }

    BoxRequest request_;
    std::vector<BoxButton*> buttons_;
    std::optional<TModalResult> answer_;
};

class FltkBox : public BoxPeer {
public:
    explicit FltkBox(const BoxRequest& request)
        : previous_(Fl::focus() != nullptr ? Fl::focus()->top_window() : nullptr)
    {
        // The box measures its text before anything shows, and that takes the display.
        OpenDisplay();
        Fl_Group::current(nullptr);
        window_ = std::make_unique<BoxWindow>(request);
        window_->position((Fl::w() - window_->w()) / 2, (Fl::h() - window_->h()) / 2);
        window_->show();
        window_->FocusInitialButton();
        GiveKeyboardFocus(*window_);
    }

    ~FltkBox() override
    {
        window_->hide();
        // The window that was active before the box gets the keyboard back.
        auto* previous = static_cast<Fl_Window*>(previous_.widget());
        if (previous != nullptr && previous->shown() && previous->visible()) GiveKeyboardFocus(*previous);
    }

    std::optional<TModalResult> Answer() override { return window_->Answer(); }

private:
    // Watched: the window may go while the box is open.
    Fl_Widget_Tracker previous_;
    std::unique_ptr<BoxWindow> window_;
};

}  // namespace

std::unique_ptr<BoxPeer> FltkDriver::OpenBox(const BoxRequest& request) { return std::make_unique<FltkBox>(request); }

}  // namespace vcl::fltk
