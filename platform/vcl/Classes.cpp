// TComponent: owners free what they own; a freed component leaves its owner.
#include "vcl/Classes.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Keeps each component in its owner's list from construction to destruction, so that freeing an
// owner frees what it still holds. Names are compared with only A to Z folded, and a search covers
// direct children, not theirs.
bool SameName(const std::string& a, const std::string& b)
{
    return std::ranges::equal(a, b, [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

}  // namespace

TComponent::TComponent(TComponent* AOwner) : owner_(AOwner)
{
    if (owner_ != nullptr) {
        owner_->components_.push_back(this);
        // The derived part of this component is not built yet, so the owner may keep the pointer
        // but not use it as its final type.
        owner_->Notification(this, TOperation::opInsert);
    }
}

TComponent::~TComponent()
{
    // Children go first, while the list they erase themselves from still exists.
    DestroyComponents();
    if (owner_ != nullptr) {
        std::erase(owner_->components_, this);
        owner_->Notification(this, TOperation::opRemove);
    }
}

TComponent* TComponent::Components(int index) const
{
    if (index < 0 || index >= ComponentCount()) throw std::out_of_range("component index out of bounds");
    return components_[static_cast<std::size_t>(index)];
}

TComponent* TComponent::FindComponent(const std::string& name) const
{
    // Without this, an empty name would match the first unnamed component.
    if (name.empty()) return nullptr;
    const auto found =
        std::ranges::find_if(components_, [&](const TComponent* component) { return SameName(component->Name, name); });
    return found == components_.end() ? nullptr : *found;
}

void TComponent::Notification(TComponent*, TOperation) {}

// The list is read afresh each round, so a destructor that also frees a sibling leaves no stale
// pointer here.
void TComponent::DestroyComponents()
{
    // Each destructor takes its component out of the list.
    while (!components_.empty()) delete components_.back();
}
