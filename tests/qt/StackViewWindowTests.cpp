// The "Call stack" window: its line of text says in words what the stack does; in a
// standstill the holder and the waiter of each flag are labelled and marked at any depth,
// over the folded ticks above; a screen reader finds the text line and the rows. And it
// moves what it drew and repaints only what differs: after every snapshot of a run, what
// the window holds is pixel for pixel what painting that snapshot whole gives, and in a
// steady run only a few columns are repainted.
#include <QAccessible>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "QtFixture.h"
#include "backend_qt/QtAccessibility.h"
#include "backend_qt/StackPicture.h"
#include "backend_qt/StackViewWindow.h"
#include "components/TButton.h"
#include "components/TTimer.h"
#include "loop/Message.h"
#include "program/VantrelWords.h"
#include "watch/StateColours.h"

namespace {

using std::chrono::milliseconds;
constexpr SteadyTime Span = std::chrono::seconds(10);

// A bar of a made-up run, with its states; `end` is when it leaves the stack.
struct MadeUpBar {
    std::size_t number;
    const char* name;
    const char* sender; // a routine's run when not empty
    int depth;
    int begin, end;                               // ms
    std::vector<std::pair<int, RunState>> states; // from ms, in order
};

// A run with the shapes the window must follow: short routine runs one above the other,
// bars long enough to be named while they grow, an outer handler that lasts past the left
// edge, a third level that deepens the stack, and a standstill that comes and goes.
std::vector<MadeUpBar> madeUpRun()
{
    std::vector<MadeUpBar> runs;
    std::size_t number = 0;
    runs.push_back({number++,
                    "Timer1Timer",
                    "",
                    1,
                    500,
                    23'000,
                    {{500, RunState::Handler}, {600, RunState::InPumpCall}}});
    for (int at = 700, n = 0; at < 22'000; at += 300 + 97 * (n % 5), ++n) {
        const int length = n % 9 == 4 ? 2'600 : 70 + 40 * (n % 4);
        runs.push_back({number++,
                        "Function1",
                        "Timer2",
                        2,
                        at,
                        at + length,
                        {{at, RunState::Waiting},
                         {at + 20, RunState::Computing},
                         {at + length - 10, RunState::Calling}}});
        if (length > 1'000)
            at += length;
    }
    runs.push_back({number++,
                    "Function2",
                    "Timer2",
                    3,
                    14'000,
                    19'500,
                    {{14'000, RunState::Handler}, {14'100, RunState::Waiting}}});
    return runs;
}

// What the window is handed at `now`, as the watching makes it: the bars ended within the
// span, then those on the stack, drawn as ending now.
StackSnapshot snapshotAt(const std::vector<MadeUpBar>& runs, int now)
{
    StackSnapshot shot{milliseconds(now), Span, {}, std::nullopt, 0, 0, {}, {}, 0};
    std::vector<StackBar> open;
    std::vector<std::pair<int, StackBar>> ended;
    for (const MadeUpBar& run : runs) {
        if (run.begin > now || milliseconds(run.end) < milliseconds(now) - Span)
            continue;
        StackBar bar;
        bar.number = run.number;
        bar.name = run.name;
        bar.sender = run.sender;
        bar.routine = !bar.sender.empty();
        bar.depth = run.depth;
        bar.begin = milliseconds(run.begin);
        const int until = std::min(run.end, now);
        bar.end = milliseconds(until);
        for (std::size_t i = 0; i < run.states.size() && run.states[i].first <= until; ++i) {
            if (run.states[i].second == RunState::Computing && !bar.started)
                bar.started = milliseconds(run.states[i].first);
            const int to =
                i + 1 < run.states.size() ? std::min(run.states[i + 1].first, until) : until;
            bar.segments.push_back(
                {milliseconds(run.states[i].first), milliseconds(to), run.states[i].second});
        }
        if (run.end <= now)
            ended.emplace_back(run.end, std::move(bar));
        else
            open.push_back(std::move(bar));
    }
    std::stable_sort(ended.begin(), ended.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [end, bar] : ended)
        shot.bars.push_back(std::move(bar));
    std::sort(open.begin(), open.end(),
              [](const StackBar& a, const StackBar& b) { return a.depth < b.depth; });
    shot.onStack = open.size();
    for (StackBar& bar : open)
        shot.bars.push_back(std::move(bar));
    if (now >= 15'000 && now < 18'000) {
        shot.standstill = Standstill{runs.back().number, 0};
        shot.flags.push_back({"Function2", 0, runs.back().number});
    }
    for (const StackBar& bar : shot.bars)
        shot.depth = std::max(shot.depth, bar.depth);
    return shot;
}

// The first pixel at which two pictures differ, or "" when none does.
std::string firstDifference(const QImage& shown, const QImage& whole)
{
    const auto sizeOf = [](const QImage& image) {
        return std::to_string(image.width()) + "x" + std::to_string(image.height());
    };
    if (shown.size() != whole.size())
        return "sizes differ: shown " + sizeOf(shown) + ", whole " + sizeOf(whole);
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != whole.pixel(x, y))
                return "at " + std::to_string(x) + "," + std::to_string(y) + ": shown #" +
                       QString::number(shown.pixel(x, y), 16).toStdString() + ", whole #" +
                       QString::number(whole.pixel(x, y), 16).toStdString();
    return "";
}

// The program's run as the stack model hears it, on a made-up clock in ms: ticks of Timer1
// and Timer2, the routines' log lines and their pump calls, each at its moment. at() plays
// what is due and takes the snapshot the window would be handed then.
class ModelFeed {
public:
    explicit ModelFeed(TComponent& owner)
        : timer1_(timer(owner, "Timer1")), timer2_(timer(owner, "Timer2")),
          heartbeat_(timer(owner, "Timer3")), button_(*new TButton(&owner))
    {
        button_.Caption = "Timer OFF";
    }

    // The heartbeat's tick falls due at `due` and waits until `taken`.
    void lateHeartbeat(int due, int taken)
    {
        this->due(due - 1, [this, due] {
            queue_.deadlineSet(heartbeat_, milliseconds(due), milliseconds(due - 1));
        });
        this->due(taken, [this, taken] {
            queue_.taken({MessageKind::Tick, &heartbeat_}, milliseconds(taken));
            queue_.deadlineSet(heartbeat_, std::nullopt, milliseconds(taken));
        });
    }
    // The heartbeat's tick falls due at `due`, and the stack guard holds it from `held` on.
    void heldHeartbeat(int due, int held)
    {
        this->due(due - 1, [this, due] {
            queue_.deadlineSet(heartbeat_, milliseconds(due), milliseconds(due - 1));
        });
        this->due(held, [this, held] { queue_.tickHeld(milliseconds(held)); });
    }
    // "Timer OFF" clicked at `made`, collected by the loop at `posted` and taken at `taken`.
    void click(int made, int posted, int taken)
    {
        due(posted, [this, made, posted] {
            queue_.posted({MessageKind::Click, &button_}, milliseconds(made),
                          milliseconds(posted));
        });
        due(taken, [this, taken] {
            queue_.taken({MessageKind::Click, &button_}, milliseconds(taken));
        });
    }

    // A tick of "Timer1" or "Timer2" dispatched at `ms`.
    void tick(int ms, const std::string& timer)
    {
        TTimer& target = timer == "Timer1" ? timer1_ : timer2_;
        due(ms, [this, &target, ms] { model_.dispatchBegin(target, milliseconds(ms)); });
    }
    void line(int ms, const std::string& message)
    {
        due(ms, [this, ms, message] { model_.lineAdded("09:00:00 " + message, milliseconds(ms)); });
    }
    // The routine on top calls Application->ProcessMessages() and stays inside.
    void pump(int ms)
    {
        due(ms, [this] { model_.pumpBegin(); });
    }
    void handlerEnds(int ms)
    {
        due(ms, [this, ms] { model_.dispatchEnd(milliseconds(ms)); });
    }
    // A tick of `timer` whose routine takes its flag and computes without pumping.
    void quietRun(int ms, const std::string& timer)
    {
        tick(ms, timer);
        line(ms, timer + " try to use Function1...");
        line(ms + 1, timer + " start using Function1...");
        line(ms + 150, timer + " finished Function1...");
        handlerEnds(ms + 151);
    }
    // CheckBox1 on: Timer1's computation, from `ms`, pumps; Timer2's tick half a second later
    // takes Function2 and waits for Function1 on top of it; from then on a tick every second,
    // every third of them Timer2's, stacks one more waiting run, `ticks` in all.
    void standstill(int ms, int ticks)
    {
        tick(ms, "Timer1");
        line(ms, "Timer1 try to use Function1...");
        line(ms + 1, "Timer1 start using Function1...");
        pump(ms + 100);
        tick(ms + 500, "Timer2");
        line(ms + 500, "Timer2 try to use Function2...");
        line(ms + 501, "Timer2 start using Function2...");
        line(ms + 502, "Timer2 try to use Function1...");
        pump(ms + 503);
        for (int k = 1; k <= ticks; ++k) {
            const int at = ms + 500 + 1000 * k;
            const std::string timer = k % 3 == 0 ? "Timer2" : "Timer1";
            tick(at, timer);
            line(at, timer + (timer == "Timer2" ? " try to use Function2..."
                                                : " try to use Function1..."));
            pump(at + 3);
        }
    }

    StackSnapshot at(int ms)
    {
        while (!due_.empty() && due_.begin()->first <= ms) {
            due_.begin()->second();
            due_.erase(due_.begin());
        }
        // As the watcher does at each poll.
        queue_.settle(milliseconds(ms));
        return recent_.snapshot(model_, queue_, milliseconds(ms));
    }

private:
    static TTimer& timer(TComponent& owner, const char* name)
    {
        auto* timer = new TTimer(&owner);
        timer->Name = name;
        timer->Enabled = false;
        return *timer;
    }
    void due(int ms, std::function<void()> event) { due_.emplace(ms, std::move(event)); }

    TTimer& timer1_;
    TTimer& timer2_;
    TTimer& heartbeat_;
    TButton& button_;
    RecentStack recent_{Span};
    StackModel model_{recent_, vantrelWords()};
    QueueModel queue_{recent_};
    std::multimap<int, std::function<void()>> due_; // in the order given within a moment
};

// The standstill ModelFeed::standstill makes from 5 s, after quiet runs, and when it has the
// depths that 4 s, 10 s and a minute of one give in the real program.
constexpr int StandstillFrom = 5'000;
constexpr int StandstillTicks = 64;
// With Waiting, the queue has entries that wait too: the heartbeat's tick and a click made
// during each quiet run wait until it is over, and once the standstill is deep the heartbeat's
// tick is held.
enum class Queue { Quiet, Waiting };
void feedStandstillWith(ModelFeed& feed, Queue queue)
{
    for (int at = 0; at < StandstillFrom; at += 1'000) {
        feed.quietRun(at, "Timer1");
        if (queue == Queue::Waiting) {
            feed.lateHeartbeat(at + 40, at + 152);
            feed.click(at + 60, at + 151, at + 153);
        }
    }
    feed.standstill(StandstillFrom, StandstillTicks);
    if (queue == Queue::Waiting)
        feed.heldHeartbeat(StandstillFrom + 8'700, StandstillFrom + 8'720);
}
void feedStandstill(ModelFeed& feed)
{
    feedStandstillWith(feed, Queue::Quiet);
}
// The moment at which a standstill made at StandstillFrom has `ticks` ticks on top.
int afterTicks(int ticks)
{
    return StandstillFrom + 500 + 1'000 * ticks + 500;
}

class StackView : public QtFixture {
protected:
    // After each snapshot, what the window holds is pixel for pixel its whole picture.
    void expectWholePictureAfterEach(StackViewWindow& view,
                                     const std::function<StackSnapshot(int)>& snapshotFor,
                                     const std::vector<int>& moments)
    {
        for (const int now : moments) {
            view.display(snapshotFor(now));
            QCoreApplication::processEvents();
            ASSERT_TRUE(view.isVisible());
            // A screen grab reads the window's backing store, the pixels the window system
            // got; grab() paints the whole widget afresh.
            const QImage shown = QGuiApplication::primaryScreen()
                                     ->grabWindow(view.winId())
                                     .toImage()
                                     .convertToFormat(QImage::Format_RGB32);
            const QImage whole = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(firstDifference(shown, whole), "") << "at " << now << " ms";
        }
    }

    // Frames at the usual pace, with the irregular gaps of a busy loop, some within one
    // column, twice at the same moment, from `from` until `to`.
    static std::vector<int> framesBetween(int from, int to)
    {
        const int steps[] = {33, 33, 34, 0, 50, 1, 120, 33, 17, 66, 16, 17, 9, 5, 16, 17, 25};
        std::vector<int> moments;
        for (int now = from, frame = 0; now < to; ++frame) {
            now += steps[frame % std::size(steps)];
            moments.push_back(now);
        }
        return moments;
    }
};

TEST_F(StackView, WhatTheWindowHoldsIsTheWholePictureAfterEverySnapshot)
{
    newForm(200, 100); // the main window, beside which the view opens
    StackViewWindow view;
    const std::vector<MadeUpBar> runs = madeUpRun();
    std::vector<int> moments = framesBetween(0, 24'000);
    // Then once after a pause longer than the span.
    moments.push_back(moments.back() + 11'000);
    expectWholePictureAfterEach(
        view, [&](int now) { return snapshotAt(runs, now); }, moments);
}

// As a standstill forms and deepens, its labels appear, the folded row's levels and count
// grow with every tick and the labels at the bars' right ends move with the scrolling; in the
// queue lane entries wait, are taken and scroll away, and a held tick's age grows.
TEST_F(StackView, WhatTheWindowHoldsIsTheWholePictureWhileAStandstillDeepens)
{
    newForm(200, 100);
    StackViewWindow view;
    ModelFeed feed(application);
    feedStandstillWith(feed, Queue::Waiting);
    expectWholePictureAfterEach(
        view, [&](int now) { return feed.at(now); }, framesBetween(0, afterTicks(12)));
}

TEST_F(StackView, TheTextLineSaysInWordsWhatTheStackDoesNow)
{
    struct Situation {
        const char* name;
        std::function<void(ModelFeed&)> run;
        int at;
        const char* text;
    };
    const Situation situations[] = {
        {"nothing on the stack", [](ModelFeed&) {}, 1'000, "Idle: the main loop waits."},
        {"after a whole run", [](ModelFeed& feed) { feed.quietRun(0, "Timer1"); }, 1'000,
         "Idle: the main loop waits."},
        {"a handler before its routine", [](ModelFeed& feed) { feed.tick(0, "Timer1"); }, 10,
         "Timer1Timer runs (level 1)."},
        {"computing", [](ModelFeed& feed) { feed.quietRun(0, "Timer1"); }, 50,
         "Timer1's run computes in Function1 (level 2)."},
        {"waiting, the flag free",
         [](ModelFeed& feed) {
             feed.tick(0, "Timer2");
             feed.line(0, "Timer2 try to use Function1...");
         },
         10, "Timer2's run waits for Function1 (level 2)."},
        {"both flags held by one tick's runs",
         [](ModelFeed& feed) {
             feed.tick(0, "Timer2");
             feed.line(0, "Timer2 try to use Function2...");
             feed.line(1, "Timer2 start using Function2...");
             feed.line(2, "Timer2 try to use Function1...");
             feed.line(3, "Timer2 start using Function1...");
         },
         10,
         "Timer2's run computes in Function1 (level 3); Function2 is held by Timer2's run "
         "(level 2, calling Function1)."},
        {"a standstill as it forms", feedStandstill, StandstillFrom + 600,
         "Standstill: Function1 is held by Timer1's run (level 2, pumping); Timer2's run waits "
         "for it (level 5); Function2 is held by Timer2's run (level 4, calling Function1)."},
        {"a standstill with one more waiting run", feedStandstill, afterTicks(1),
         "Standstill: Function1 is held by Timer1's run (level 2, pumping); Timer2's run waits "
         "for it (level 5); 1 more run waits on top; Function2 is held by Timer2's run (level 4, "
         "calling Function1)."},
        {"a standstill with six more", feedStandstill, afterTicks(6),
         "Standstill: Function1 is held by Timer1's run (level 2, pumping); Timer2's run waits "
         "for it (level 5); 6 more runs wait on top; Function2 is held by Timer2's run (level 4, "
         "calling Function1)."},
    };
    newForm(200, 100);
    for (const Situation& situation : situations) {
        StackViewWindow view;
        ModelFeed feed(application);
        situation.run(feed);
        view.display(feed.at(situation.at));
        EXPECT_EQ(view.textLine().text().toStdString(), situation.text) << situation.name;
    }
}

// At the depths 4 s, 10 s and a minute of a standstill give, each flag's holder and the run
// waiting for it are labelled in a readable size, each label over its bar or led to it, none
// over another; the holder is outlined solid, the waiter dashed; the ticks above are folded
// into one row, so that the rows of the holder and the waiter keep their height.
TEST_F(StackView, TheHolderAndTheWaiterAreLabelledAtAnyDepth)
{
    struct Depth {
        int ticks;
        int depth;
        std::vector<std::pair<QString, StackPicture::Mark>> labels; // lowest first
    };
    using Mark = StackPicture::Mark;
    const QString holds1 = "Timer1's run holds Function1",
                  waits1 = "Timer2's run waits for Function1",
                  holds2 = "Timer2's run holds Function2";
    const Depth depths[] = {
        {0, 5, {{holds1, Mark::Holds}, {waits1, Mark::Waits}}},
        {9,
         23,
         {{holds1, Mark::Holds},
          {holds2, Mark::Holds},
          {waits1, Mark::Waits},
          {"levels 6\u2013" + QString("23: 9 more runs wait; level 11 waits for Function2"),
           Mark::Folded}}},
        {63,
         131,
         {{holds1, Mark::Holds},
          {holds2, Mark::Holds},
          {waits1, Mark::Waits},
          {QString("levels 6\u2013131: 63 more runs wait; level 11 waits for Function2"),
           Mark::Folded}}},
    };
    QWidget device;
    const QSize size(640, 320);
    for (const Depth& depth : depths) {
        ModelFeed feed(application);
        feedStandstill(feed);
        const StackSnapshot shot =
            feed.at(depth.ticks == 0 ? StandstillFrom + 600 : afterTicks(depth.ticks));
        ASSERT_EQ(shot.depth, depth.depth);
        const StackPicture picture(size, device.font(), &device, shot);
        const auto& labels = picture.labels();
        ASSERT_EQ(labels.size(), depth.labels.size()) << depth.depth << " rows";
        QImage image(size, QImage::Format_RGB32);
        {
            QPainter painter(&image);
            picture.paint(painter, QRegion(QRect(QPoint(), size)));
        }
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const StackPicture::Label& label = labels[i];
            SCOPED_TRACE(label.text.toStdString() + " at " + std::to_string(depth.depth) + " rows");
            EXPECT_EQ(label.text, depth.labels[i].first);
            EXPECT_EQ(label.mark, depth.labels[i].second);
            EXPECT_GE(label.box.height(), 14);
            EXPECT_TRUE(QRectF(picture.plot()).contains(label.box));
            EXPECT_TRUE(label.led ||
                        (label.box.top() <= label.bar.y() && label.bar.y() <= label.box.bottom()));
            for (std::size_t j = 0; j < i; ++j)
                EXPECT_FALSE(label.box.intersects(labels[j].box))
                    << "over " << labels[j].text.toStdString();
            // The words are there: dark pixels inside the label's white box.
            int ink = 0;
            const QRect inside = label.box.toAlignedRect().adjusted(3, 3, -3, -3);
            for (int y = inside.top(); y <= inside.bottom(); ++y)
                for (int x = inside.left(); x <= inside.right(); ++x)
                    ink += qGray(image.pixel(x, y)) < 100;
            EXPECT_GT(ink, 20);
        }
        // Holder (level 2) and waiter (level 5) keep readable rows; along the top of each,
        // left of its label, the outline is solid red for the holder, dashed for the waiter.
        const auto redColumns = [&](int row, const QString& text) {
            const auto label = std::find_if(labels.begin(), labels.end(),
                                            [&](const auto& label) { return label.text == text; });
            const QRect place = picture.rowPlace(row);
            int red = 0;
            for (int x = int(label->box.left()) - 60; x < int(label->box.left()) - 5; ++x) {
                bool found = false;
                for (int y = place.top(); y < place.top() + 5; ++y)
                    found = found || image.pixel(x, y) == QColor(StandstillColour).rgb();
                red += found;
            }
            return red;
        };
        for (const int row : {2, 5})
            EXPECT_GE(picture.rowPlace(row).height(), 18) << "row " << row;
        // The standstill's first second: the bars are still shorter than their labels.
        if (depth.ticks > 0) {
            EXPECT_EQ(redColumns(2, holds1), 55) << "the holder's outline is not solid";
            const int waiter = redColumns(5, waits1);
            EXPECT_GT(waiter, 55 / 4) << "the waiter has no outline";
            EXPECT_LT(waiter, 55 * 3 / 4) << "the waiter's outline is not dashed";
        }
        // The rows reach a screen reader as the picture names them.
        const std::vector<QString> rows = picture.rowTexts();
        EXPECT_EQ(rows.at(1),
                  "Level 2: Function1, Timer1's run, inside a pump call, holds Function1");
        // The waiter pumps in its loop; with nothing dispatched yet it is only waiting there.
        EXPECT_EQ(rows.at(4), depth.ticks == 0 ? "Level 5: Function1, Timer2's run, waiting in "
                                                 "its loop, waits for Function1"
                                               : "Level 5: Function1, Timer2's run, inside a "
                                                 "pump call, waits for Function1");
        if (depth.ticks > 0) {
            EXPECT_EQ(rows.back(), "L" + labels.back().text.mid(1));
        }
    }
}

// A screen reader finds, in the window, the text line as a label and the rows as a list of
// items named by what each row shows now, and reads them afresh as the run goes on. (That it
// is told only of changes, the real bridge shows: tests/e2e/stack_view_reader.py.)
// As narrow as the room beside the main window leaves on common screens, the line of text
// still shows all its words, and the legend wraps inside the window: nothing is drawn in its
// right margin.
TEST_F(StackView, TheTextAndTheLegendFitTheWidthThereIs)
{
    newForm(200, 100);
    ModelFeed feed(application);
    feedStandstill(feed);
    const StackSnapshot shot = feed.at(afterTicks(12));
    for (const int width : {640, 463, 369}) {
        SCOPED_TRACE(width);
        StackViewWindow view;
        view.resize(width, view.height()); // as high as it opens
        view.display(shot);
        const QLabel& text = view.textLine();
        EXPECT_LE(text.heightForWidth(text.width()), text.height()) << "words cut off";
        EXPECT_LE(text.geometry().right(), width);
        const StackPicture picture(view.size(), view.font(), &view, shot);
        QImage image(view.size(), QImage::Format_RGB32);
        {
            QPainter painter(&image);
            picture.paint(painter, QRegion(image.rect()));
        }
        const int legendTop = text.geometry().bottom() + 1;
        for (int y = legendTop; y < picture.plot().top(); ++y)
            for (int x = width - 4; x < width; ++x)
                ASSERT_EQ(image.pixel(x, y), QColor("#ffffff").rgb())
                    << "the legend reaches the right edge at y " << y;
        EXPECT_GE(picture.plot().height(), 6 * 18) << "no room for six readable rows";
    }
}

TEST_F(StackView, AScreenReaderFindsTheTextLineAndTheRowsAsAList)
{
    installAccessibility("Vantrel Problem"); // as the program does at its start
    newForm(200, 100);
    StackViewWindow view;
    ModelFeed feed(application);
    feedStandstill(feed);
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(window, nullptr);
    const auto childWith = [&](QAccessible::Role role) -> QAccessibleInterface* {
        for (int i = 0; i < window->childCount(); ++i) {
            if (window->child(i)->role() == role)
                return window->child(i);
        }
        return nullptr;
    };
    const auto rowNames = [&](QAccessibleInterface* list) {
        std::vector<std::string> names;
        for (int i = 0; i < list->childCount(); ++i) {
            EXPECT_EQ(list->child(i)->role(), QAccessible::ListItem);
            EXPECT_EQ(list->indexOfChild(list->child(i)), i);
            names.push_back(list->child(i)->text(QAccessible::Name).toStdString());
        }
        return names;
    };

    view.display(feed.at(afterTicks(2)));
    QAccessibleInterface* line = childWith(QAccessible::StaticText);
    QAccessibleInterface* list = childWith(QAccessible::List);
    ASSERT_NE(line, nullptr);
    ASSERT_NE(list, nullptr);
    // Read through the text interface: a name would go stale in a reader's cache.
    ASSERT_NE(line->textInterface(), nullptr);
    const auto words = [&] {
        return line->textInterface()
            ->text(0, line->textInterface()->characterCount())
            .toStdString();
    };
    EXPECT_EQ(words(), view.textLine().text().toStdString());
    EXPECT_EQ(line->text(QAccessible::Name), "");
    EXPECT_EQ(list->text(QAccessible::Name), "Stack rows");
    const std::vector<std::string> standstill{
        "Level 1: Timer1Timer, running",
        "Level 2: Function1, Timer1's run, inside a pump call, holds Function1",
        "Level 3: Timer2Timer, running",
        "Level 4: Function2, Timer2's run, calling Function1",
        "Level 5: Function1, Timer2's run, inside a pump call, waits for Function1",
        "Levels 6\u20139: 2 more runs wait"};
    EXPECT_EQ(rowNames(list), standstill);
    // A row lies where the picture draws it.
    const QRect bottom = list->child(0)->rect();
    EXPECT_TRUE(list->rect().contains(bottom));
    EXPECT_GT(bottom.top(), list->child(1)->rect().top());

    // Timer ON clears the flags: no standstill, nothing folded, a row a level.
    feed.line(afterTicks(2) + 100, "Test Started ------------ Timer ON");
    view.display(feed.at(afterTicks(2) + 200));
    EXPECT_EQ(words(), "Timer1's run waits for Function1 (level 9).");
    const std::vector<std::string> rows = rowNames(list);
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[1], "Level 2: Function1, Timer1's run, inside a pump call");
    EXPECT_EQ(rows[8], "Level 9: Function1, Timer1's run, waiting in its loop");
}

TEST_F(StackView, ASteadyRunRepaintsOnlyTheFreshColumnsAndWhatChangedShape)
{
    const std::vector<MadeUpBar> runs = madeUpRun();
    QWidget device;
    const QSize size(640, 320);
    const auto change = [&](int from, int to) {
        const StackSnapshot earlier = snapshotAt(runs, from), later = snapshotAt(runs, to);
        return StackPicture(size, device.font(), &device, later)
            .since(StackPicture(size, device.font(), &device, earlier));
    };
    const auto area = [](const QRegion& region) {
        int pixels = 0;
        for (const QRect& rect : region)
            pixels += rect.width() * rect.height();
        return pixels;
    };
    const int plotArea = [&] {
        const StackSnapshot shot = snapshotAt(runs, 0);
        const QRect plot = StackPicture(size, device.font(), &device, shot).plot();
        return plot.width() * plot.height();
    }();

    // Two levels, nothing cut or outlined: a few columns at the right edge.
    const auto steady = change(5'000, 5'033);
    ASSERT_TRUE(steady.has_value());
    EXPECT_GE(steady->shift, 1);
    EXPECT_LT(area(steady->repaint), plotArea / 50);
    // The outer handler reaches past the left edge: its row is repainted, not the rest.
    const auto cut = change(11'000, 11'033);
    ASSERT_TRUE(cut.has_value());
    EXPECT_LT(area(cut->repaint), plotArea / 2);
    EXPECT_GT(area(cut->repaint), area(steady->repaint));
    // A bar that the earlier snapshot lacked, though it began before that, is repainted
    // outside the fresh columns too.
    {
        StackSnapshot earlier = snapshotAt(runs, 2'000);
        const StackSnapshot later = snapshotAt(runs, 2'033);
        const auto open = std::find_if(earlier.bars.begin(), earlier.bars.end(),
                                       [](const StackBar& bar) { return bar.depth == 2; });
        ASSERT_NE(open, earlier.bars.end());
        earlier.bars.erase(open);
        const StackPicture next(size, device.font(), &device, later);
        const auto lacking = next.since(StackPicture(size, device.font(), &device, earlier));
        ASSERT_TRUE(lacking.has_value());
        const QRect plot = next.plot();
        const QRect fresh(plot.right() + 1 - lacking->shift, plot.top(), lacking->shift,
                          plot.height());
        EXPECT_FALSE((lacking->repaint - fresh).isEmpty());
    }
    // A third level changes every row's height; a pause past the span leaves nothing to move.
    EXPECT_FALSE(change(13'990, 14'020).has_value());
    EXPECT_FALSE(change(2'000, 12'500).has_value());
}

} // namespace
