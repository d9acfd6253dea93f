// Components and controls: ownership, parents, tab order, fonts, and the Unicode list box.
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/TntStdCtrls.h"
#include "vcl/drivers/headless/HeadlessDriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using vcl::headless::Session;

// A component that writes its name into a shared list when it is freed.
class Witness : public TComponent {
public:
    // The list is kept by reference and written to in the destructor, so it must outlive the
    // component. The tests declare it before the owner for that reason.
    Witness(TComponent* AOwner, std::string name, std::vector<std::string>& freed) : TComponent(AOwner), freed_(freed)
    {
        Name = std::move(name);
    }
    // This body runs before the base destructor, so Name can still be read here.
    ~Witness() override { freed_.push_back(Name); }

private:
    std::vector<std::string>& freed_;
};

TEST(Components, AnOwnerFreesWhatItOwnsLastCreatedFirst)
{
    // Declared outside the inner block, so it is still there to be read once the owner has gone.
    std::vector<std::string> freed;
    {
        TComponent owner(nullptr);
        CreateOwned<Witness>(&owner, "first", freed);
        CreateOwned<Witness>(&owner, "second", freed);
        EXPECT_EQ(owner.ComponentCount(), 2);
        EXPECT_TRUE(freed.empty());
    }
    EXPECT_EQ(freed, (std::vector<std::string>{"second", "first"}));
}

TEST(Components, OneFreedEarlyLeavesItsOwner)
{
    std::vector<std::string> freed;
    TComponent owner(nullptr);
    // The component has two holders here, the smart pointer and the owner. Its destructor must
    // take it off the owner's list, or the owner would free it a second time at the end of the
    // test.
    auto early = std::make_unique<Witness>(&owner, "early", freed);
    CreateOwned<Witness>(&owner, "late", freed);
    early.reset();
    // Stops the test on a wrong count, because the next line indexes the list.
    ASSERT_EQ(owner.ComponentCount(), 1);
    EXPECT_EQ(owner.Components(0)->Name, "late");
    EXPECT_EQ(freed, std::vector<std::string>{"early"});
}

TEST(Components, OwnedComponentsAreFoundByNameWithoutRegardToCase)
{
    std::vector<std::string> freed;
    TComponent owner(nullptr);
    auto* box = CreateOwned<Witness>(&owner, "eInstallDir", freed);
    EXPECT_EQ(owner.FindComponent("EINSTALLDIR"), box);
    // The whole name must match; a leading part of it is not enough.
    EXPECT_EQ(owner.FindComponent("eInstall"), nullptr);
    EXPECT_EQ(owner.FindComponent(""), nullptr);
    // With one component, index 1 is the first beyond the end.
    EXPECT_THROW(owner.Components(1), std::out_of_range);
}

TEST(Controls, AParentHoldsItsControlsUntilTheyLeave)
{
    // The parent is declared first, so it is destroyed last, after the label and the button have
    // left it.
    TWinControl parent(nullptr);
    TLabel label(nullptr);
    TButton button(nullptr);
    label.SetParent(&parent);
    button.SetParent(&parent);
    EXPECT_EQ(parent.ControlCount(), 2);
    EXPECT_EQ(label.Parent(), &parent);
    label.SetParent(nullptr);
    ASSERT_EQ(parent.ControlCount(), 1);
    EXPECT_EQ(parent.Controls(0), &button);
}

TEST(Controls, AFreedParentLetsControlsOwnedElsewhereLiveOn)
{
    // Declared outside the block so that the parent dies first, the reverse of the usual order.
    TButton button(nullptr);
    {
        TWinControl parent(nullptr);
        button.SetParent(&parent);
    }
    // The dying parent must clear this pointer, or the button would later try to leave a parent
    // that no longer exists.
    EXPECT_EQ(button.Parent(), nullptr);
    EXPECT_EQ(button.TabOrder(), -1);
}

TEST(Controls, TabOrderMovesAControlAndShiftsTheOthers)
{
    TWinControl parent(nullptr);
    TEdit edit(nullptr);
    TButton exit(nullptr);
    TButton next(nullptr);
    TLabel label(nullptr);
    // The label is added second but takes no place in the tab order, so the button next is at 2
    // although it is the fourth control.
    for (TControl* control : std::vector<TControl*>{&edit, &label, &exit, &next}) control->SetParent(&parent);
    EXPECT_EQ(edit.TabOrder(), 0);
    EXPECT_EQ(next.TabOrder(), 2);

    // Moving exit to 0 gives exit, edit, next; moving next to 1 then gives exit, next, edit.
    exit.SetTabOrder(0);
    next.SetTabOrder(1);
    EXPECT_EQ(parent.TabList(), (std::vector<TWinControl*>{&exit, &next, &edit}));
    // A place beyond the end means the last place.
    next.SetTabOrder(99);
    EXPECT_EQ(parent.TabList(), (std::vector<TWinControl*>{&exit, &edit, &next}));
    EXPECT_TRUE(exit.TabStop());
}

TEST(Controls, AControlUsesItsParentsFontUntilItHasItsOwn)
{
    TWinControl parent(nullptr);
    TLabel plain(nullptr);
    TLabel title(nullptr);
    plain.SetParent(&parent);
    title.SetParent(&parent);
    TFont formFont;
    formFont.Height = -13;
    parent.SetFont(formFont);
    TFont titleFont;
    titleFont.Name = "Arial";
    titleFont.Height = -16;
    titleFont.Style = TFontStyle::fsBold;
    titleFont.Color = clNavy;
    // Setting a font on the control itself is what ends its use of the parent's font; ParentFont
    // turns false without being set.
    title.SetFont(titleFont);

    EXPECT_EQ(plain.Font(), formFont);
    EXPECT_TRUE(plain.ParentFont());
    EXPECT_EQ(title.Font(), titleFont);
    EXPECT_FALSE(title.ParentFont());
    formFont.Height = -20;
    // The second change shows that plain follows the parent's font continually, rather than having
    // taken it once when it was added.
    parent.SetFont(formFont);
    EXPECT_EQ(plain.Font().Height, -20);
    EXPECT_EQ(title.Font().Height, -16);
}

TEST(Fonts, PointsAndPixelHeightsAgreeAtNinetySixDotsPerInch)
{
    TFont font;
    // Height is the negated pixel size, points times 96 / 72, rounded: 8 points give 10.67, so
    // -11, and 12 give exactly -16. Going back, 11 pixels are 8.25 points, which rounds to 8.
    font.SetSize(8);
    EXPECT_EQ(font.Height, -11);
    font.SetSize(12);
    EXPECT_EQ(font.Height, -16);
    font.Height = -11;
    EXPECT_EQ(font.Size(), 8);
}

// A list box that says when it is freed.
class CountedListBox : public TTntListBox {
public:
    CountedListBox(TComponent* AOwner, int& alive) : TTntListBox(AOwner), alive_(alive) { ++alive_; }
    ~CountedListBox() override { --alive_; }

private:
    // Refers to the test's counter, which must be declared before the list box and outlive it.
    int& alive_;
};

TEST(TntListBox, HoldsWideItemsInOrderWhileHiddenInsideAForm)
{
    Session session;
    TForm form(nullptr);
    int alive = 0;
    // The form owns this box although it lives on the stack. That works because it is declared
    // after the form: it is destroyed first and leaves the form's list, so the form never tries to
    // free it.
    CountedListBox box(&form, alive);
    box.SetVisible(false);
    box.SetParent(&form);
    // Added out of alphabetical order, so a sorting list would fail the checks. The accented
    // letter shows that the text stays wide.
    box.Items().Add(u"b\u00e9.tar");
    box.Items().Add(u"a.tar");
    ASSERT_EQ(box.Items().Count(), 2);
    EXPECT_EQ(box.Items()[0], u"b\u00e9.tar");
    EXPECT_EQ(box.Items()[1], u"a.tar");
    EXPECT_FALSE(box.Visible());
    EXPECT_EQ(box.Parent(), &form);
    box.Items().Clear();
    EXPECT_EQ(box.Items().Count(), 0);
}

TEST(TntListBox, IsFreedWithTheFormThatOwnsIt)
{
    Session session;
    int alive = 0;
    {
        TForm form(nullptr);
        // CreateOwned leaves the freeing to the form, so the plain pointer must not be deleted
        // here.
        auto* box = CreateOwned<CountedListBox>(&form, alive);
        box->SetParent(&form);
        EXPECT_EQ(alive, 1);
    }
    EXPECT_EQ(alive, 0);
}

TEST(TntListBox, FreedEarlyLeavesTheFormsListsAndWindow)
{
    Session session;
    TForm form(nullptr);
    int alive = 0;
    auto box = std::make_unique<CountedListBox>(&form, alive);
    box->SetParent(&form);
    // The form knows the box as a component, as a control and as a tab stop; freeing it has to
    // clear all three lists.
    box.reset();
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(form.ComponentCount(), 0);
    EXPECT_EQ(form.ControlCount(), 0);
    EXPECT_TRUE(form.TabList().empty());
}

}  // namespace
