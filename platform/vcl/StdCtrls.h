// TLabel, TEdit and TButton.
#pragma once

#include "vcl/Controls.h"

#include <string>

// Text drawn at a fixed place; it takes no focus.
class TLabel : public TControl {
public:
    explicit TLabel(TComponent* AOwner);

protected:
    std::unique_ptr<vcl::ControlPeer> CreatePeer(vcl::Driver& driver) override;
};

// A one-line edit box over 8-bit text in the ANSI code page.
class TEdit : public TWinControl {
public:
    explicit TEdit(TComponent* AOwner);

    const std::string& Text() const { return text_; }
    void SetText(const std::string& value);

    // What the user typed; the driver reports it here, and the box already shows it.
    void TextEditedByUser(const std::string& value) { text_ = value; }

protected:
    std::unique_ptr<vcl::ControlPeer> CreatePeer(vcl::Driver& driver) override;

private:
    std::string text_;
};

// A push button.
class TButton : public TWinControl {
public:
    explicit TButton(TComponent* AOwner);

    // What a click on the button, or Space while it has the focus, does: runs OnClick.
    void Click();

    TNotifyEvent OnClick;

protected:
    std::unique_ptr<vcl::ControlPeer> CreatePeer(vcl::Driver& driver) override;
};
