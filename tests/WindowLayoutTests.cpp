// The main window as its description builds it, tested for what a wrong value in the
// description would break rather than for the values themselves: every control inside its
// parent's client area and clear of its siblings, at the stored size and resized; tab order
// contiguous in each parent, the tab list visiting each focusable control once and starting
// at the active control; the fields the program uses holding the objects of their names, and
// every button and timer running a handler of its own. Besides: the start state the
// constructor leaves, nothing dispatched while the form is built, the form hidden until the
// loop shows it, and alignment on resize.
#include <algorithm>
#include <numeric>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "HeadlessFixture.h"
#include "program/VantrelUnit.h"

namespace {

class WindowLayout : public HeadlessFixture {
protected:
    WindowLayout() { application.CreateForm(Form1); }
    ~WindowLayout() override { Form1 = nullptr; } // the application destroys the form

    TComponent* component(const std::string& name)
    {
        for (TComponent* c : Form1->Components())
            if (c->Name == name)
                return c;
        return nullptr;
    }

    void resizeClientArea(int width, int height)
    {
        application.queue().post(
            {MessageKind::Bounds, Form1, false, Form1->Left, Form1->Top, width, height});
        application.ProcessMessages();
    }
};

template <class T> bool is(const TComponent* c)
{
    return dynamic_cast<const T*>(c) != nullptr;
}

struct Bounds {
    int left, top, width, height;
    bool operator==(const Bounds&) const = default;
};

Bounds boundsOf(const TControl* c)
{
    return {c->Left, c->Top, c->Width, c->Height};
}

std::ostream& operator<<(std::ostream& out, const Bounds& b)
{
    return out << "(" << b.left << ", " << b.top << ", " << b.width << ", " << b.height << ")";
}

// Every control below `parent`, each before its own children.
std::vector<TControl*> controlsBelow(const TControl* parent)
{
    std::vector<TControl*> all;
    for (TControl* child : parent->Controls()) {
        all.push_back(child);
        const std::vector<TControl*> nested = controlsBelow(child);
        all.insert(all.end(), nested.begin(), nested.end());
    }
    return all;
}

// The form and every control below it that holds controls.
std::vector<TControl*> parentsIn(TControl* form)
{
    std::vector<TControl*> parents = {form};
    for (TControl* c : controlsBelow(form))
        if (!c->Controls().empty())
            parents.push_back(c);
    return parents;
}

bool liesInsideParent(const TControl* c)
{
    const TControl* parent = c->Parent();
    return c->Left >= 0 && c->Top >= 0 && c->Left + c->Width <= parent->ClientWidth() &&
           c->Top + c->Height <= parent->ClientHeight();
}

bool overlap(const TControl* a, const TControl* b)
{
    const int width =
        std::min(a->Left + a->Width, b->Left + b->Width) - std::max<int>(a->Left, b->Left);
    const int height =
        std::min(a->Top + a->Height, b->Top + b->Height) - std::max<int>(a->Top, b->Top);
    return width > 0 && height > 0;
}

using NamePairs = std::vector<std::pair<AnsiString, AnsiString>>;

// Pairs of visible siblings that overlap, each as (behind, in front): a later sibling lies
// in front of those created before it.
NamePairs overlappingSiblings(TControl* form)
{
    NamePairs pairs;
    for (const TControl* parent : parentsIn(form)) {
        const std::vector<TControl*>& siblings = parent->Controls();
        for (std::size_t front = 0; front < siblings.size(); ++front)
            for (std::size_t behind = 0; behind < front; ++behind)
                if (siblings[behind]->Visible && siblings[front]->Visible &&
                    overlap(siblings[behind], siblings[front]))
                    pairs.emplace_back(siblings[behind]->Name, siblings[front]->Name);
    }
    return pairs;
}

std::vector<AnsiString> sortedNames(const std::vector<TControl*>& controls)
{
    std::vector<AnsiString> names;
    for (const TControl* c : controls)
        names.push_back(c->Name);
    std::ranges::sort(names);
    return names;
}

TEST_F(WindowLayout, ControlsLieInsideTheirParentsAndClearOfTheirSiblingsAtTheStoredSizeAndResized)
{
    // CheckBox2's box reaches under Button5, which is created after it and so lies in front:
    // the button stays whole and can be clicked.
    const NamePairs knownOverlaps = {{"CheckBox2", "Button5"}};

    const int width = Form1->ClientWidth();
    const int height = Form1->ClientHeight();
    struct Case {
        const char* name;
        int clientWidth, clientHeight;
        // Controls placed without alignment keep their place, so a narrower window cuts them
        // off; the aligned ones must still fit.
        bool unalignedFit;
    };
    const Case cases[] = {
        {"at the stored size", width, height, true},
        {"larger", width * 3 / 2, height * 3 / 2, true},
        {"lower", width, height / 2, true},
        {"narrower and lower", width / 2, height / 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resizeClientArea(c.clientWidth, c.clientHeight);
        for (const TControl* control : controlsBelow(Form1)) {
            if (!c.unalignedFit && control->Align == alNone)
                continue;
            EXPECT_TRUE(liesInsideParent(control))
                << control->Name << " at " << boundsOf(control) << " on " << control->Parent()->Name
                << ", whose client area is " << control->Parent()->ClientWidth() << " x "
                << control->Parent()->ClientHeight();
        }
        EXPECT_EQ(overlappingSiblings(Form1), knownOverlaps);
    }
}

TEST_F(WindowLayout, TabOrderIsContiguousInEachParentAndTabVisitsEveryFocusableControlOnce)
{
    for (const TControl* parent : parentsIn(Form1)) {
        SCOPED_TRACE(parent->Name);
        std::vector<int> orders;
        for (const TControl* child : parent->Controls())
            if (!is<TLabel>(child)) // a label never takes the focus and stores no tab order
                orders.push_back(child->TabOrder);
        std::ranges::sort(orders);
        std::vector<int> contiguous(orders.size());
        std::iota(contiguous.begin(), contiguous.end(), 0);
        EXPECT_EQ(orders, contiguous);
    }

    std::vector<TControl*> focusable;
    for (TControl* c : controlsBelow(Form1))
        if (c->TabStop)
            focusable.push_back(c);
    const std::vector<TControl*> tabs = Form1->tabList();
    ASSERT_FALSE(tabs.empty());
    EXPECT_EQ(sortedNames(tabs), sortedNames(focusable)) << "each exactly once";

    // Tab moves through the controls of one parent in their tab order.
    for (std::size_t i = 1; i < tabs.size(); ++i) {
        if (tabs[i - 1]->Parent() == tabs[i]->Parent()) {
            EXPECT_LT(tabs[i - 1]->TabOrder, tabs[i]->TabOrder)
                << tabs[i - 1]->Name << " before " << tabs[i]->Name;
        }
    }

    EXPECT_EQ(Form1->ActiveControl(), tabs.front());
}

TEST_F(WindowLayout, TheFieldsTheProgramUsesHoldTheObjectsOfTheirNames)
{
    // The description binds fields by name, and the reader stores an object only in a field
    // its class fits; these are the fields the constructor and the handlers go through.
    const std::pair<const char*, const TComponent*> fields[] = {
        {"Timer1", Form1->Timer1},       {"Timer2", Form1->Timer2}, {"Timer3", Form1->Timer3},
        {"ListBox1", Form1->ListBox1},   {"Label1", Form1->Label1}, {"CheckBox1", Form1->CheckBox1},
        {"CheckBox2", Form1->CheckBox2},
    };
    for (const auto& [name, field] : fields) {
        SCOPED_TRACE(name);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->Name, name);
        EXPECT_EQ(field, component(name));
    }
}

TEST_F(WindowLayout, EveryButtonAndTimerRunsAHandlerOfItsOwn)
{
    std::vector<std::pair<AnsiString, TNotifyEvent>> handlers;
    for (const TComponent* c : Form1->Components()) {
        if (const auto* button = dynamic_cast<const TButton*>(c))
            handlers.emplace_back(c->Name, button->OnClick);
        else if (const auto* timer = dynamic_cast<const TTimer*>(c))
            handlers.emplace_back(c->Name, timer->OnTimer.get());
    }
    ASSERT_FALSE(handlers.empty());
    for (std::size_t i = 0; i < handlers.size(); ++i) {
        SCOPED_TRACE(handlers[i].first);
        EXPECT_TRUE(static_cast<bool>(handlers[i].second)) << "no handler";
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_FALSE(handlers[j].second == handlers[i].second)
                << "the same handler as " << handlers[j].first;
    }
}

TEST_F(WindowLayout, TheFormIsTheApplicationsMainFormAndStaysHiddenUntilTheLoopShowsIt)
{
    EXPECT_EQ(Form1->Parent(), nullptr);
    EXPECT_EQ(Form1->Owner(), &application);
    EXPECT_EQ(application.MainForm, Form1);
    EXPECT_FALSE(Form1->Visible);
}

TEST_F(WindowLayout, TheConstructorLeavesTheStartState)
{
    EXPECT_FALSE(Form1->Timer1->Enabled);
    EXPECT_EQ(Form1->Timer1->Interval, 1000u);
    EXPECT_FALSE(Form1->Timer2->Enabled);
    EXPECT_EQ(Form1->Timer2->Interval, 3000u);
    EXPECT_TRUE(Form1->Timer3->Enabled);
    EXPECT_EQ(Form1->Timer3->Interval, 100u);

    EXPECT_FALSE(Form1->CheckBox1->Checked);
    EXPECT_FALSE(Form1->CheckBox2->Checked);
    EXPECT_EQ(Form1->ListBox1->Items->Count(), 0);
}

TEST_F(WindowLayout, NothingIsDispatchedWhileTheFormIsBuiltAndOnlyTheHeartbeatRuns)
{
    // The timers were armed with their defaults while the description was read; no loop
    // ran, so no handler did.
    EXPECT_EQ(backend.polls, 0);
    EXPECT_EQ(Form1->Label1->Caption.get(), "Label1");
    EXPECT_EQ(Form1->ListBox1->Items->Count(), 0);
    EXPECT_TRUE(backend.errorBoxes.empty());

    // Timer3's period started when the constructor set its interval.
    EXPECT_EQ(application.queue().nextDeadline(), SteadyTime(100ms));

    // A second later only the heartbeat has ticked (once: overdue ticks coalesce); a
    // running Timer1 or Timer2 would have logged its entry.
    backend.virtualClock().advance(1000ms);
    application.ProcessMessages();
    EXPECT_EQ(Form1->Label1->Caption.get(), "1");
    EXPECT_EQ(Form1->ListBox1->Items->Count(), 0);
}

TEST_F(WindowLayout, AResizeRealignsThePanelAndTheListAndLeavesThePanelsControlsInPlace)
{
    // The panel keeps its height across the full width; the list takes what is left below
    // it, nothing when the window is lower than the panel.
    const Bounds form = boundsOf(Form1);
    const int width = Form1->ClientWidth();
    const int height = Form1->ClientHeight();
    const int panelHeight = Form1->Panel1->Height;
    struct Case {
        const char* name;
        int clientWidth, clientHeight;
    };
    const Case cases[] = {
        {"larger", width * 3 / 2, height * 3 / 2},
        {"smaller than the controls' extent", width / 2, height / 2},
        {"lower than the panel", width / 2, panelHeight / 2},
        {"back to the stored size", width, height},
    };
    std::vector<Bounds> onPanel;
    for (const TControl* c : Form1->Panel1->Controls())
        onPanel.push_back(boundsOf(c));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resizeClientArea(c.clientWidth, c.clientHeight);
        EXPECT_EQ(Form1->ClientWidth(), c.clientWidth);
        EXPECT_EQ(Form1->ClientHeight(), c.clientHeight);
        EXPECT_EQ(boundsOf(Form1->Panel1), (Bounds{0, 0, c.clientWidth, panelHeight}));
        EXPECT_EQ(boundsOf(Form1->ListBox1), (Bounds{0, panelHeight, c.clientWidth,
                                                     std::max(0, c.clientHeight - panelHeight)}));
        std::vector<Bounds> now;
        for (const TControl* control : Form1->Panel1->Controls())
            now.push_back(boundsOf(control));
        EXPECT_EQ(now, onPanel);
    }
    EXPECT_EQ(boundsOf(Form1), form);
}

} // namespace
