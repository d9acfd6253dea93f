// TControl and TWinControl: bounds, parent window, caption, font, visibility and tab order.
#pragma once

#include "vcl/Classes.h"
#include "vcl/Driver.h"
#include "vcl/Graphics.h"

#include <memory>
#include <string>
#include <vector>

class TWinControl;

// Something drawn inside a parent window, at a position relative to the
// parent's client area. It shows only while it has a parent.
class TControl : public TComponent {
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);

    TWinControl* Parent() const { return parent_; }
    // Moves the control into `AParent`'s window (null: out of any window).
    void SetParent(TWinControl* AParent);

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& value);

    // The parent's font while ParentFont holds, else the control's own.
    const TFont& Font() const;
    // Gives the control a font of its own (ParentFont becomes false).
    void SetFont(const TFont& value);
    bool ParentFont() const { return parentFont_; }

    // The toolkit's counterpart, if the driver made one.
    vcl::ControlPeer* Peer() const { return peer_.get(); }

protected:
    // Makes the counterpart that the driver shows this control with.
    virtual std::unique_ptr<vcl::ControlPeer> CreatePeer(vcl::Driver& driver) = 0;
    // Tells the counterpart that the model changed.
    void Changed();
    // Shows a top-level window (a form) through `driver`, with everything inside it.
    void UseDriver(vcl::Driver& driver);
    // Called for every control inside a window whose font changed.
    virtual void ParentFontChanged();
    // Counterparts go bottom-up (a toolkit window frees its children with it)
    // and come back top-down (a child needs its parent's).
    void DropPeers();

private:
    friend class TWinControl;
    void MakePeers();

    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    TWinControl* parent_ = nullptr;
    bool visible_ = true;
    std::string caption_;
    TFont font_;
    bool parentFont_ = true;
    vcl::Driver* driver_ = nullptr;
    std::unique_ptr<vcl::ControlPeer> peer_;
};

// A control that is a window of its own: it holds child controls, and takes
// part in the keyboard's tab order among its siblings.
class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner);
    // The children leave the window first; those owned elsewhere live on without a parent.
    ~TWinControl() override;

    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* Controls(int index) const;

    // The place among the siblings that Tab moves through, from 0; -1 without a parent.
    int TabOrder() const;
    // Moves the control to `value` in its parent's tab order (clamped), shifting the others.
    void SetTabOrder(int value);
    // The window controls inside this one, in tab order.
    const std::vector<TWinControl*>& TabList() const { return tabList_; }

    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool value);

protected:
    // A window of no kind that a driver knows; it shows nothing.
    std::unique_ptr<vcl::ControlPeer> CreatePeer(vcl::Driver& driver) override;
    void ParentFontChanged() override;

private:
    friend class TControl;
    std::vector<TControl*> controls_;
    std::vector<TWinControl*> tabList_;
    bool tabStop_ = false;
};
