// The list of listeners: order, and changes to the list while it tells its listeners.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "observers/ObserverList.h"

namespace {

struct Listener {
    std::string name;
    std::vector<std::string>* heard;
    std::function<void()> onTold = {};

    void told()
    {
        heard->push_back(name);
        if (onTold)
            onTold();
    }
};

void tellAll(ObserverList<Listener>& list)
{
    list.notify([](Listener& listener) { listener.told(); });
}

TEST(ObserverList, ListenersAreToldInTheOrderTheyWereAdded)
{
    std::vector<std::string> heard;
    Listener a{"a", &heard}, b{"b", &heard}, c{"c", &heard};
    ObserverList<Listener> list;
    EXPECT_TRUE(list.empty());
    list.add(a);
    list.add(b);
    list.add(c);
    list.remove(b);
    list.remove(b); // not there any more: nothing happens

    tellAll(list);

    EXPECT_EQ(heard, (std::vector<std::string>{"a", "c"}));
}

TEST(ObserverList, ChangesWhileTellingTakeEffectAsTheyAreMade)
{
    struct Case {
        const char* name;
        // What the first listener does when told, to itself, the second and the third.
        void (*change)(ObserverList<Listener>&, Listener&, Listener&, Listener&);
        std::vector<std::string> firstRound;
        std::vector<std::string> secondRound;
    };
    const Case cases[] = {
        {"it removes itself",
         [](ObserverList<Listener>& list, Listener& self, Listener&, Listener&) {
             list.remove(self);
         },
         {"a", "b"},
         {"b"}},
        {"it removes the next one, which is told nothing more",
         [](ObserverList<Listener>& list, Listener&, Listener& next, Listener&) {
             list.remove(next);
         },
         {"a"},
         {"a"}},
        {"it adds one, told from the next round on",
         [](ObserverList<Listener>& list, Listener&, Listener&, Listener& added) {
             list.add(added);
         },
         {"a", "b"},
         {"a", "b", "c"}},
        {"it removes the next one and adds it again, at the end",
         [](ObserverList<Listener>& list, Listener&, Listener& next, Listener&) {
             list.remove(next);
             list.add(next);
         },
         {"a"},
         {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> heard;
        ObserverList<Listener> list;
        Listener a{"a", &heard}, b{"b", &heard}, added{"c", &heard};
        bool changed = false;
        a.onTold = [&] {
            if (!changed) {
                changed = true;
                c.change(list, a, b, added);
            }
        };
        list.add(a);
        list.add(b);

        tellAll(list);
        EXPECT_EQ(heard, c.firstRound);
        heard.clear();
        tellAll(list);
        EXPECT_EQ(heard, c.secondRound);
    }
}

TEST(ObserverList, ARemovalInANestedRoundHoldsForTheRoundsUnderWay)
{
    std::vector<std::string> heard;
    ObserverList<Listener> list;
    Listener a{"a", &heard}, b{"b", &heard};
    int rounds = 0;
    // Told first, it tells the list again (as a listener of the loop that pumps messages
    // does), and in that inner round removes b, which the outer round then skips.
    a.onTold = [&] {
        if (++rounds == 1)
            tellAll(list);
        else
            list.remove(b);
    };
    list.add(a);
    list.add(b);

    tellAll(list);

    EXPECT_EQ(heard, (std::vector<std::string>{"a", "a"}));
    heard.clear();
    tellAll(list);
    EXPECT_EQ(heard, (std::vector<std::string>{"a"}));
}

TEST(ObserverList, AListenerThatThrowsEndsTheRoundAndLeavesTheListSound)
{
    std::vector<std::string> heard;
    ObserverList<Listener> list;
    Listener a{"a", &heard}, b{"b", &heard};
    bool threw = false;
    a.onTold = [&] {
        if (threw)
            return;
        threw = true;
        list.remove(a);
        throw std::runtime_error("handler failed");
    };
    list.add(a);
    list.add(b);

    EXPECT_THROW(tellAll(list), std::runtime_error);
    heard.clear();
    tellAll(list);

    // a, removed in the round that threw, is gone; a removal now takes effect at once.
    EXPECT_EQ(heard, (std::vector<std::string>{"b"}));
    list.remove(b);
    EXPECT_TRUE(list.empty());
}

} // namespace
