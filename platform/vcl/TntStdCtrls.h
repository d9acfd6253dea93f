// TTntListBox: the Unicode list box, holding wide items.
#pragma once

#include "tnt/TntClasses.h"
#include "vcl/Controls.h"

// A list box whose items are wide strings. It draws nothing: its items live in
// a string list, so a hidden box works without any window of the toolkit.
class TTntListBox : public TWinControl {
public:
    explicit TTntListBox(TComponent* AOwner);

    TTntStrings& Items() { return items_; }
    const TTntStrings& Items() const { return items_; }

protected:
    std::unique_ptr<vcl::ControlPeer> CreatePeer(vcl::Driver& driver) override;

private:
    TTntStringList items_;
};
