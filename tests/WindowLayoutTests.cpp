// The main window as its description builds it: the thirteen objects with their places,
// the form's own properties, the start state the constructor leaves, stacking, alignment
// on resize and tab order.
#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "HeadlessFixture.h"
#include "VantrelUnit.h"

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

template <class T> bool is(TComponent* c)
{
    return dynamic_cast<T*>(c) != nullptr;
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

TEST_F(WindowLayout, TheDescriptionCreatesTheThirteenObjectsInOrderWithTheirStoredValues)
{
    struct Row {
        const char* name;
        const char* className;
        std::function<bool(TComponent*)> isOfClass;
        TComponent* field;
        const char* parent; // null: a timer, which has none
        Bounds bounds;
        const char* caption;
        TAlign align;
        int tabOrder;
    };
    // Unstored cells keep the class defaults: no caption, alNone, tab order 0.
    // clang-format off
    const Row rows[] = {
        {"Panel1", "TPanel", is<TPanel>, Form1->Panel1, "Form1", {0, 0, 688, 67}, "", alTop, 0},
        {"Label1", "TLabel", is<TLabel>, Form1->Label1, "Panel1", {14, 10, 32, 13}, "Label1",
         alNone, 0},
        {"Button1", "TButton", is<TButton>, Form1->Button1, "Panel1", {60, 37, 113, 25},
         "Timer ON", alNone, 0},
        {"Button2", "TButton", is<TButton>, Form1->Button2, "Panel1", {190, 37, 113, 25},
         "Timer OFF", alNone, 1},
        {"CheckBox1", "TCheckBox", is<TCheckBox>, Form1->CheckBox1, "Panel1", {60, 8, 259, 17},
         "Using Application->ProcessMessage() in for loop", alNone, 2},
        {"Button3", "TButton", is<TButton>, Form1->Button3, "Panel1", {332, 37, 133, 25},
         "Close()", alNone, 3},
        {"Button4", "TButton", is<TButton>, Form1->Button4, "Panel1", {482, 37, 175, 25},
         "Application->Terminate()", alNone, 4},
        {"CheckBox2", "TCheckBox", is<TCheckBox>, Form1->CheckBox2, "Panel1", {332, 8, 283, 17},
         "Using Sleep(10) in while loop", alNone, 5},
        {"Button5", "TButton", is<TButton>, Form1->Button5, "Panel1", {582, 4, 75, 25},
         "SaveLog", alNone, 6},
        {"ListBox1", "TListBox", is<TListBox>, Form1->ListBox1, "Form1", {0, 67, 688, 379}, "",
         alClient, 1},
        {"Timer1", "TTimer", is<TTimer>, Form1->Timer1, nullptr, {}, nullptr, alNone, 0},
        {"Timer2", "TTimer", is<TTimer>, Form1->Timer2, nullptr, {}, nullptr, alNone, 0},
        {"Timer3", "TTimer", is<TTimer>, Form1->Timer3, nullptr, {}, nullptr, alNone, 0},
    };
    // clang-format on

    ASSERT_EQ(Form1->Components().size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        TComponent* c = Form1->Components()[i]; // creation order
        EXPECT_EQ(c->Name, row.name);
        EXPECT_EQ(c, row.field);
        EXPECT_TRUE(row.isOfClass(c)) << "not a " << row.className;
        EXPECT_EQ(c->Owner(), Form1);
        auto* control = dynamic_cast<TControl*>(c);
        if (row.parent == nullptr) {
            EXPECT_EQ(control, nullptr);
            continue;
        }
        ASSERT_NE(control, nullptr);
        ASSERT_NE(control->Parent(), nullptr);
        EXPECT_EQ(control->Parent()->Name, row.parent);
        EXPECT_EQ(boundsOf(control), row.bounds);
        EXPECT_EQ(control->Caption.get(), row.caption);
        EXPECT_EQ(control->Align.get(), row.align);
        EXPECT_EQ(control->TabOrder, row.tabOrder);
        EXPECT_TRUE(control->Visible);
    }
    EXPECT_EQ(component("Label1"), Form1->Label1);
}

TEST_F(WindowLayout, TheFormTakesItsStoredPropertiesAndStaysHiddenUntilTheLoopShowsIt)
{
    EXPECT_EQ(Form1->Name, "Form1");
    EXPECT_EQ(boundsOf(Form1), (Bounds{205, 191, 696, 480}));
    EXPECT_EQ(Form1->ClientWidth(), 688);
    EXPECT_EQ(Form1->ClientHeight(), 446);
    EXPECT_EQ(Form1->Parent(), nullptr);
    EXPECT_EQ(Form1->Owner(), &application);
    EXPECT_EQ(application.MainForm, Form1);
    EXPECT_FALSE(Form1->Visible);

    const AnsiString& caption = Form1->Caption;
    const AnsiString title = "Vantrel Problem";
    ASSERT_GT(caption.size(), title.size() + 11);
    EXPECT_EQ(caption.substr(0, title.size()), title);
    EXPECT_EQ(caption.substr(title.size(), 11), AnsiString(11, ' '));
    EXPECT_NE(caption[title.size() + 11], ' ') << "exactly eleven blanks, then the credit";

    EXPECT_EQ(Form1->Color, "clBtnFace");
    EXPECT_EQ(Form1->Font.Name, "MS Sans Serif");
    EXPECT_EQ(Form1->Font.Height, -11);
    EXPECT_EQ(Form1->Font.Color, "clWindowText");
    EXPECT_EQ(Form1->Font.Charset, "DEFAULT_CHARSET");
    EXPECT_EQ(Form1->PixelsPerInch, 96);
    EXPECT_EQ(Form1->TextHeight, 13);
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
    EXPECT_EQ(Form1->Label1->Caption.get(), "Label1");
    EXPECT_TRUE(Form1->Label1->AutoSize);
    EXPECT_EQ(Form1->ListBox1->Items->Count(), 0);
    EXPECT_EQ(Form1->ListBox1->ItemHeight, 13);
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

TEST_F(WindowLayout, Button5IsCreatedAfterCheckBox2AndLiesInFrontWhereTheyOverlap)
{
    const std::vector<TControl*>& siblings = Form1->Panel1->Controls();
    const auto position = [&](const TControl* c) {
        return std::find(siblings.begin(), siblings.end(), c) - siblings.begin();
    };
    ASSERT_EQ(siblings.size(), 8u);
    EXPECT_LT(position(Form1->CheckBox2), position(Form1->Button5));

    const TControl* box = Form1->CheckBox2;
    const TControl* button = Form1->Button5;
    const int overlapLeft = std::max<int>(box->Left, button->Left);
    const int overlapRight = std::min<int>(box->Left + box->Width, button->Left + button->Width);
    const int overlapTop = std::max<int>(box->Top, button->Top);
    const int overlapBottom = std::min<int>(box->Top + box->Height, button->Top + button->Height);
    EXPECT_EQ(overlapLeft, 582);
    EXPECT_EQ(overlapRight, 615);
    EXPECT_LT(overlapTop, overlapBottom);
}

TEST_F(WindowLayout, AResizeRealignsThePanelAndTheListAndLeavesThePanelsControlsInPlace)
{
    struct Case {
        const char* name;
        int clientWidth, clientHeight;
        Bounds panel, list;
    };
    const Case cases[] = {
        {"larger", 1000, 700, {0, 0, 1000, 67}, {0, 67, 1000, 633}},
        {"smaller than the controls' extent", 400, 200, {0, 0, 400, 67}, {0, 67, 400, 133}},
        {"lower than the panel", 300, 50, {0, 0, 300, 67}, {0, 67, 300, 0}},
        {"back to the stored size", 688, 446, {0, 0, 688, 67}, {0, 67, 688, 379}},
    };
    std::vector<Bounds> onPanel;
    for (const TControl* c : Form1->Panel1->Controls())
        onPanel.push_back(boundsOf(c));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resizeClientArea(c.clientWidth, c.clientHeight);
        EXPECT_EQ(Form1->ClientWidth(), c.clientWidth);
        EXPECT_EQ(Form1->ClientHeight(), c.clientHeight);
        EXPECT_EQ(boundsOf(Form1->Panel1), c.panel);
        EXPECT_EQ(boundsOf(Form1->ListBox1), c.list);
        std::vector<Bounds> now;
        for (const TControl* control : Form1->Panel1->Controls())
            now.push_back(boundsOf(control));
        EXPECT_EQ(now, onPanel);
    }
    EXPECT_EQ(boundsOf(Form1), (Bounds{205, 191, 696, 480}));
}

TEST_F(WindowLayout, TabOrderRunsThroughThePanelsControlsThenTheListAndStartsAtButton1)
{
    const std::vector<TControl*> expected = {
        Form1->Button1, Form1->Button2,   Form1->CheckBox1, Form1->Button3,
        Form1->Button4, Form1->CheckBox2, Form1->Button5,   Form1->ListBox1,
    };
    EXPECT_EQ(Form1->tabList(), expected);
    EXPECT_EQ(Form1->ActiveControl(), Form1->Button1);
    EXPECT_FALSE(Form1->Panel1->TabStop);
    EXPECT_FALSE(Form1->Label1->TabStop);
}

} // namespace
