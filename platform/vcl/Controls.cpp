// TControl and TWinControl: the window tree, the tab order, and keeping each counterpart in step.
#include "vcl/Controls.h"

#include <algorithm>
#include <stdexcept>

// Keeps a tree of controls and the toolkit counterparts that show it. SetParent and UseDriver drop
// the counterparts of the whole subtree, change the links or the driver, and build them again from
// the top down. Other setters store a value and call Changed, which does nothing while a control
// has no counterpart. A font change also travels down to the children that inherit it.
TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {}

// With a null parent driver_ becomes null too, so the MakePeers inside SetParent does not reach
// CreatePeer, which is pure virtual by this stage of destruction.
TControl::~TControl() { SetParent(nullptr); }

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    left_ = ALeft;
    top_ = ATop;
    width_ = AWidth;
    height_ = AHeight;
    Changed();
}

void TControl::SetParent(TWinControl* AParent)
{
    if (AParent == parent_) return;
    // The counterparts go before the links change, while the old parent's own counterpart can
    // still be there.
    DropPeers();
    if (parent_ != nullptr) {
        std::erase(parent_->controls_, this);
        std::erase(parent_->tabList_, this);
        parent_->Changed();
    }
    parent_ = AParent;
    if (parent_ != nullptr) {
        parent_->controls_.push_back(this);
        if (auto* window = dynamic_cast<TWinControl*>(this)) parent_->tabList_.push_back(window);
    }
    // The driver comes from the new parent. Without one it is null, and MakePeers passes that null
    // down, so the whole subtree stays without counterparts.
    driver_ = parent_ != nullptr ? parent_->driver_ : nullptr;
    MakePeers();
    if (parent_ != nullptr) parent_->Changed();
}

void TControl::SetVisible(bool value)
{
    if (visible_ == value) return;
    visible_ = value;
    Changed();
}

void TControl::SetCaption(const std::string& value)
{
    caption_ = value;
    Changed();
}

// Climbs until it meets a control with a font of its own or one without a parent, and gives that
// control's font.
const TFont& TControl::Font() const { return parentFont_ && parent_ != nullptr ? parent_->Font() : font_; }

void TControl::SetFont(const TFont& value)
{
    font_ = value;
    parentFont_ = false;
    Changed();
    if (auto* window = dynamic_cast<TWinControl*>(this)) {
        for (TControl* child : window->controls_) child->ParentFontChanged();
    }
}

void TControl::ParentFontChanged()
{
    if (parentFont_) Changed();
}

void TControl::Changed()
{
    if (peer_) peer_->Sync();
}

void TControl::UseDriver(vcl::Driver& driver)
{
    DropPeers();
    driver_ = &driver;
    MakePeers();
}

void TControl::DropPeers()
{
    if (auto* window = dynamic_cast<TWinControl*>(this)) {
        for (TControl* child : window->controls_) child->DropPeers();
    }
    peer_.reset();
}

void TControl::MakePeers()
{
    if (driver_ != nullptr) {
        peer_ = CreatePeer(*driver_);
        // A new counterpart is synced at once, since the model may have changed while there was
        // none to tell.
        Changed();
    }
    if (auto* window = dynamic_cast<TWinControl*>(this)) {
        for (TControl* child : window->controls_) {
            child->driver_ = driver_;
            child->MakePeers();
        }
    }
}

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

// Each SetParent(nullptr) erases the child from controls_, so the loop takes the last one until
// none is left; iterating over the vector would use invalid iterators.
TWinControl::~TWinControl()
{
    // Nothing may show a window that is half destroyed.
    DropPeers();
    while (!controls_.empty()) controls_.back()->SetParent(nullptr);
}

TControl* TWinControl::Controls(int index) const
{
    if (index < 0 || index >= ControlCount()) throw std::out_of_range("control index out of bounds");
    return controls_[static_cast<std::size_t>(index)];
}

int TWinControl::TabOrder() const
{
    if (Parent() == nullptr) return -1;
    const auto& siblings = Parent()->tabList_;
    return static_cast<int>(std::ranges::find(siblings, this) - siblings.begin());
}

void TWinControl::SetTabOrder(int value)
{
    if (Parent() == nullptr) return;
    auto& siblings = Parent()->tabList_;
    std::erase(siblings, this);
    // The limit is the number of other siblings, as this one is already out of the list: in A, B,
    // C, SetTabOrder(9) on A gives place 2 and the order B, C, A.
    const int place = std::clamp(value, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + place, this);
    Parent()->Changed();
}

void TWinControl::SetTabStop(bool value)
{
    tabStop_ = value;
    Changed();
}

std::unique_ptr<vcl::ControlPeer> TWinControl::CreatePeer(vcl::Driver&) { return nullptr; }

void TWinControl::ParentFontChanged()
{
    // A window with its own font stops the news here, because its children inherit from it and not
    // from the window that changed.
    if (!ParentFont()) return;
    Changed();
    for (TControl* child : controls_) child->ParentFontChanged();
}
