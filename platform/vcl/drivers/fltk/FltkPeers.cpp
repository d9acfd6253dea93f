// The FLTK driver's peers: forms as double-buffered windows, labels, edit boxes, buttons, the clip and the bar.
#include "vcl/ComCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/drivers/fltk/CopyFilesClip.h"
#include "vcl/drivers/fltk/FltkDriver.h"
#include "vcl/drivers/fltk/PixmapClip.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <memory>

namespace vcl::fltk {

namespace {

// A widget that draws into its window from a thread of its own, and must stop before the window goes.
class DrawsOnItsOwn {
public:
    virtual ~DrawsOnItsOwn() = default;
    virtual void StopDrawing() = 0;
};

// A form's window. Esc is not a way to close it (FLTK's default would hide it);
// the close button asks the form, which runs its close query.
class FormWindow : public Fl_Double_Window {
public:
    FormWindow(FltkDriver& driver, TForm& form)
        : Fl_Double_Window(form.Width(), form.Height()), driver_(driver), form_(form)
    {
        end();
        callback(&FormWindow::CloseRequested, this);
    }
    // FLTK's destructor hides the window too, but no longer through this class.
    ~FormWindow() override { hide(); }
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;

    void hide() override
    {
        for (int index = 0; index < children(); ++index) {
            if (auto* drawing = dynamic_cast<DrawsOnItsOwn*>(child(index))) drawing->StopDrawing();
        }
        Fl_Double_Window::hide();
    }

private:
    static void CloseRequested(Fl_Widget*, void* data)
    {
        auto* self = static_cast<FormWindow*>(data);
        if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
        self->driver_.Guarded([self] { self->form_.Close(); });
    }

    FltkDriver& driver_;
    TForm& form_;
};

// What every child peer is: the owner of one widget inside a form's window.
class WidgetHolder {
public:
    virtual ~WidgetHolder() = default;
    virtual Fl_Widget& Widget() = 0;
};

class FltkFormPeer : public FormPeer {
public:
    FltkFormPeer(FltkDriver& driver, TForm& form) : form_(form), window_(std::make_unique<FormWindow>(driver, form)) {}

    Fl_Group& Container() { return *window_; }

    void Sync() override
    {
        window_->copy_label(form_.Caption().c_str());
        window_->color(ColorOf(form_.Color()));
        window_->resize(form_.Left(), form_.Top(), form_.Width(), form_.Height());
        if (form_.BorderStyle() != TFormBorderStyle::bsSizeable &&
            form_.BorderStyle() != TFormBorderStyle::bsSizeToolWin) {
            window_->size_range(form_.Width(), form_.Height(), form_.Width(), form_.Height());
        }
        // Tab moves through FLTK's children in their order, so the window
        // controls go last, in their tab order, after the labels.
        for (TWinControl* control : form_.TabList()) {
            if (auto* peer = dynamic_cast<WidgetHolder*>(control->Peer())) window_->add(peer->Widget());
        }
        window_->redraw();
    }

    void Show() override
    {
        OpenDisplay();
        window_->show();
        GiveKeyboardFocus(*window_);
    }

    void Hide() override { window_->hide(); }

private:
    TForm& form_;
    std::unique_ptr<FormWindow> window_;
};

// The window that a control sits in, if its parent is a form shown by this driver.
Fl_Group* ContainerOf(TControl& control)
{
    if (control.Parent() == nullptr) return nullptr;
    auto* form = dynamic_cast<FltkFormPeer*>(control.Parent()->Peer());
    return form != nullptr ? &form->Container() : nullptr;
}

// One widget of a control inside its form's window; the widget goes with the peer.
template <class Kind>
class WidgetPeer : public ControlPeer, public WidgetHolder {
public:
    WidgetPeer(TControl& control, Fl_Group& container, std::unique_ptr<Kind> widget)
        : control_(control), container_(container), widget_(std::move(widget))
    {
        container_.add(*widget_);
    }

    ~WidgetPeer() override { container_.remove(*widget_); }

    Fl_Widget& Widget() override { return *widget_; }

    void Sync() override
    {
        const TFont& font = control_.Font();
        widget_->labelfont(FaceOf(font));
        widget_->labelsize(SizeOf(font));
        widget_->labelcolor(ColorOf(font.Color));
        if (widget_->x() != control_.Left() || widget_->y() != control_.Top() || widget_->w() != control_.Width() ||
            widget_->h() != control_.Height()) {
            widget_->resize(control_.Left(), control_.Top(), control_.Width(), control_.Height());
            container_.redraw();
        }
        if (control_.Visible()) {
            widget_->show();
        } else {
            widget_->hide();
        }
        SyncKind();
        widget_->redraw();
    }

protected:
    virtual void SyncKind() {}
    Kind& Shown() { return *widget_; }

private:
    TControl& control_;
    Fl_Group& container_;
    std::unique_ptr<Kind> widget_;
};

// A new widget, made outside every group: FLTK would put it into the group being built.
template <class Kind, class... Args>
std::unique_ptr<Kind> MakeWidget(Args&&... args)
{
    Fl_Group::current(nullptr);
    return std::make_unique<Kind>(std::forward<Args>(args)...);
}

// Label text with "&" marking an accelerator, as a VCL label shows it. The
// text starts right at the label's left edge: FLTK's own labels keep 3 pixels clear.
class LabelBox : public Fl_Box {
public:
    LabelBox() : Fl_Box(0, 0, 0, 0) { set_flag(SHORTCUT_LABEL); }

    void draw() override { draw_label(x(), y(), w(), h(), align()); }
};

class LabelPeer : public WidgetPeer<LabelBox> {
public:
    LabelPeer(TLabel& label, Fl_Group& container) : WidgetPeer(label, container, MakeWidget<LabelBox>()), label_(label)
    {
        Shown().box(FL_NO_BOX);
        Shown().align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE);
    }

protected:
    void SyncKind() override { Shown().copy_label(label_.Caption().c_str()); }

private:
    TLabel& label_;
};

class EditPeer : public WidgetPeer<Fl_Input> {
public:
    EditPeer(FltkDriver& driver, TEdit& edit, Fl_Group& container)
        : WidgetPeer(edit, container, MakeWidget<Fl_Input>(0, 0, 0, 0)), driver_(driver), edit_(edit)
    {
        Shown().box(FL_DOWN_BOX);
        Shown().when(FL_WHEN_CHANGED);
        Shown().callback(&EditPeer::Typed, this);
    }

protected:
    void SyncKind() override
    {
        const TFont& font = edit_.Font();
        Shown().textfont(FaceOf(font));
        Shown().textsize(SizeOf(font));
        // Setting the same text again would move the caret to the end.
        if (edit_.Text() != Shown().value()) Shown().value(edit_.Text().c_str());
    }

private:
    static void Typed(Fl_Widget*, void* data)
    {
        auto* self = static_cast<EditPeer*>(data);
        self->driver_.Guarded([self] { self->edit_.TextEditedByUser(self->Shown().value()); });
    }

    FltkDriver& driver_;
    TEdit& edit_;
};

// A push button whose caption may mark an accelerator with "&". While it has the focus it
// takes Enter as well as Space, as a Windows button does; FLTK's own takes Space alone.
class PushButton : public Fl_Button {
public:
    PushButton() : Fl_Button(0, 0, 0, 0) { set_flag(SHORTCUT_LABEL); }

    int handle(int event) override
    {
        const bool enter = Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter;
        const bool modified = (Fl::event_state() & (FL_SHIFT | FL_CTRL | FL_ALT | FL_META)) != 0;
        if (event == FL_KEYBOARD && Fl::focus() == this && enter && !modified) {
            simulate_key_action();
            set_changed();
            do_callback();
            return 1;
        }
        return Fl_Button::handle(event);
    }
};

class ButtonPeer : public WidgetPeer<PushButton> {
public:
    ButtonPeer(FltkDriver& driver, TButton& button, Fl_Group& container)
        : WidgetPeer(button, container, MakeWidget<PushButton>()), driver_(driver), button_(button)
    {
        Shown().box(FL_UP_BOX);
        Shown().down_box(FL_DOWN_BOX);
        Shown().callback(&ButtonPeer::Pressed, this);
    }

protected:
    void SyncKind() override { Shown().copy_label(button_.Caption().c_str()); }

private:
    static void Pressed(Fl_Widget*, void* data)
    {
        auto* self = static_cast<ButtonPeer*>(data);
        self->driver_.Guarded([self] { self->button_.Click(); });
    }

    FltkDriver& driver_;
    TButton& button_;
};

// The clip's current frame, centred in the control when it asks for it.
// The clip: drawn by FLTK when the window is painted, and played on a thread of its own while the
// animation is active, so that it moves while the program does not handle its messages.
class ClipWidget : public Fl_Widget, public DrawsOnItsOwn {
public:
    explicit ClipWidget(TAnimate& animate) : Fl_Widget(0, 0, 0, 0), animate_(animate) { clear_visible_focus(); }

    void draw() override { DrawFrame(x(), y(), player_ ? player_->Frame() : animate_.CurrentFrame()); }

    // A hidden window is no place to copy frames into.
    void StopDrawing() override { player_.reset(); }

    // Starts the player once the animation is active and the window is on the screen; stops it with the animation.
    void FollowAnimation()
    {
        if (!animate_.Active() || !visible_r() || window() == nullptr || fl_xid(window()) == 0 ||
            animate_.FrameCount() == 0) {
            player_.reset();
            return;
        }
        if (player_) return;
        const ClipPlace place{fl_xid(window()), x(), y(), w(), h()};
        player_ = std::make_unique<PixmapClip>(place, animate_.FrameCount(), animate_.FrameIntervalMs(),
                                               animate_.CurrentFrame(),
                                               [this](int frame, int, int) { DrawFrame(0, 0, frame); });
        if (!player_->Playing()) player_.reset();
    }

private:
    void DrawFrame(int left, int top, int frame) const
    {
        // Transparent: the window's own colour shows around the picture.
        fl_color(animate_.Transparent() && parent() != nullptr ? parent()->color() : FL_WHITE);
        fl_rectf(left, top, w(), h());
        if (animate_.FrameCount() == 0) return;
        if (animate_.Center()) {
            left += (w() - animate_.FrameWidth()) / 2;
            top += (h() - animate_.FrameHeight()) / 2;
        }
        DrawCopyFilesFrame(left, top, animate_.FrameWidth(), animate_.FrameHeight(), frame, animate_.FrameCount());
    }

    TAnimate& animate_;
    std::unique_ptr<PixmapClip> player_;
};

// A sunken bar filled with blocks up to the position, as the classic Windows bar draws it.
class BarWidget : public Fl_Widget {
public:
    explicit BarWidget(TProgressBar& bar) : Fl_Widget(0, 0, 0, 0), bar_(bar) { clear_visible_focus(); }

    void draw() override
    {
        draw_box(FL_THIN_DOWN_BOX, ColorOf(clBtnFace));
        const int innerX = x() + 2;
        const int innerY = y() + 2;
        const int innerW = w() - 4;
        const int innerH = h() - 4;
        const int range = bar_.Max() - bar_.Min();
        if (innerW <= 0 || innerH <= 0 || range <= 0) return;
        const int filled = static_cast<int>(static_cast<long long>(innerW) * (bar_.Position() - bar_.Min()) / range);
        const int block = innerH * 2 / 3 + 1;
        constexpr int Gap = 2;
        fl_color(ColorOf(clSystemColor | 13));
        for (int at = 0; at < filled; at += block + Gap) {
            fl_rectf(innerX + at, innerY, std::min(block, innerW - at), innerH);
        }
    }

private:
    TProgressBar& bar_;
};

class ClipPeer : public WidgetPeer<ClipWidget> {
public:
    ClipPeer(TAnimate& animate, Fl_Group& container) : WidgetPeer(animate, container, MakeWidget<ClipWidget>(animate))
    {
    }

protected:
    void SyncKind() override { Shown().FollowAnimation(); }
};

class BarPeer : public WidgetPeer<BarWidget> {
public:
    BarPeer(TProgressBar& bar, Fl_Group& container) : WidgetPeer(bar, container, MakeWidget<BarWidget>(bar)) {}
};

}  // namespace

std::unique_ptr<FormPeer> FltkDriver::CreatePeer(TForm& form)
{
    Fl_Group::current(nullptr);
    return std::make_unique<FltkFormPeer>(*this, form);
}

std::unique_ptr<ControlPeer> FltkDriver::CreatePeer(TLabel& label)
{
    Fl_Group* container = ContainerOf(label);
    if (container == nullptr) return nullptr;
    return std::make_unique<LabelPeer>(label, *container);
}

std::unique_ptr<ControlPeer> FltkDriver::CreatePeer(TEdit& edit)
{
    Fl_Group* container = ContainerOf(edit);
    if (container == nullptr) return nullptr;
    return std::make_unique<EditPeer>(*this, edit, *container);
}

std::unique_ptr<ControlPeer> FltkDriver::CreatePeer(TButton& button)
{
    Fl_Group* container = ContainerOf(button);
    if (container == nullptr) return nullptr;
    return std::make_unique<ButtonPeer>(*this, button, *container);
}

std::unique_ptr<ControlPeer> FltkDriver::CreatePeer(TAnimate& animate)
{
    Fl_Group* container = ContainerOf(animate);
    if (container == nullptr) return nullptr;
    return std::make_unique<ClipPeer>(animate, *container);
}

std::unique_ptr<ControlPeer> FltkDriver::CreatePeer(TProgressBar& progressBar)
{
    Fl_Group* container = ContainerOf(progressBar);
    if (container == nullptr) return nullptr;
    return std::make_unique<BarPeer>(progressBar, *container);
}

}  // namespace vcl::fltk
