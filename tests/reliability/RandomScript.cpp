/*
 * Turns a seed into a timed list of input actions and prints such a list for a failure report.
 * generate draws a horizon and some actions within it, sorts them by time and appends a fixed
 * closing sequence. The draws come from one engine in a fixed order, so adding, removing or moving
 * a draw changes the script a seed stands for.
 */
#include "RandomScript.h"

#include <algorithm>
#include <random>

using namespace std::chrono_literals;

RandomScript RandomScript::generate(std::uint64_t seed)
{
    using What = Action::What;
    std::mt19937_64 random(seed);
    const auto pick = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    // Wait passes shorter than the heartbeat's period, as the window's are.
    const int waitPasses[] = {1, 3, 10, 30, 60};
    const int computations[] = {50, 200, 700, 1500, 3000};
    RandomScript script{
        seed, Milliseconds(waitPasses[pick(0, 4)]), Milliseconds(computations[pick(0, 4)]), {}};

    const int horizon = pick(1000, 8000);
    // How often each kind of action is drawn, in the order of What.
    const std::vector<int> weights = {6, 2, 1, 1, 2, 4, 2, 1, 1};
    // The weights add up to 20, so Timer ON comes up in 6 draws of 20. MemoryBack has no weight:
    // the loop adds it as the partner of a MemoryGone.
    std::discrete_distribution<int> kinds(weights.begin(), weights.end());
    int previous = 0;
    const int count = pick(2, 14);
    for (int i = 0; i < count; i++) {
        // Now and then at the moment of the one before, so that input queues up.
        const int at = pick(0, 5) == 0 ? previous : pick(0, horizon);
        previous = at;
        const auto what = static_cast<What>(kinds(random));
        if (what == What::MemoryGone) {
            script.actions.push_back({What::MemoryGone, Milliseconds(at)});
            script.actions.push_back({What::MemoryBack, Milliseconds(at + pick(0, 4000))});
        } else {
            script.actions.push_back({what, Milliseconds(at), pick(0, 2) != 0});
        }
    }
    // Stable, so that a spell of length 0 still has its MemoryGone before its MemoryBack.
    std::stable_sort(script.actions.begin(), script.actions.end(),
                     [](const Action& a, const Action& b) { return a.at < b.at; });

    // A spell begun at the horizon may last 4000 ms; with a horizon of 1000 the last drawn action
    // comes at 5000 at the latest and the closing sequence at 5001.
    const Milliseconds end(horizon + 4001);
    const What quits[] = {What::CloseButton, What::TerminateButton, What::CloseBox};
    script.actions.push_back({What::MemoryBack, end});
    script.actions.push_back({What::CheckBox1, end, false});
    script.actions.push_back({What::TimerOn, end + 1ms});
    script.actions.push_back({What::TimerOff, end + 2ms});
    script.actions.push_back({quits[pick(0, 2)], end + 3ms});
    return script;
}

std::string RandomScript::describe() const
{
    // Indexed by the value of What, so the order must follow the enum.
    static const char* const names[] = {"Timer ON",    "Timer OFF",  "Close()",   "Terminate()",
                                        "SaveLog",     "CheckBox1",  "CheckBox2", "close box",
                                        "memory gone", "memory back"};
    std::string text = "seed " + std::to_string(seed) + ", wait pass " +
                       std::to_string(waitPass.count()) + " ms, computation " +
                       std::to_string(computation.count()) + " ms:";
    for (const Action& action : actions) {
        text += "\n  " + std::to_string(action.at.count()) + " ms " +
                names[static_cast<int>(action.what)];
        if (action.what == Action::What::CheckBox1 || action.what == Action::What::CheckBox2)
            text += action.on ? " on" : " off";
    }
    return text;
}
