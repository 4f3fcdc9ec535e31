#include "StackSummary.h"

#include <algorithm>
#include <span>

namespace {

std::string levelOf(const StackBar& bar)
{
    return "level " + std::to_string(bar.depth);
}

RunState stateOf(const StackBar& bar)
{
    return bar.segments.empty() ? RunState::Handler : bar.segments.back().state;
}

// The bar's state now, in words: "calling Function1".
std::string stateNameOf(const StackBar& bar)
{
    return bar.segments.empty() ? stateName(RunState::Handler) : stateName(bar.segments.back());
}

// What a holder, suspended below the top, is doing there.
std::string holderDoing(const StackBar& bar)
{
    if (stateOf(bar) == RunState::InPumpCall)
        return "pumping";
    return stateNameOf(bar);
}

const StackBar* barNumbered(std::span<const StackBar> stack, std::size_t number)
{
    const auto found = std::find_if(stack.begin(), stack.end(),
                                    [&](const StackBar& bar) { return bar.number == number; });
    return found == stack.end() ? nullptr : &*found;
}

std::string plural(std::size_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// "; Function2 is held by Timer2's run (level 4, calling Function1)" for each flag held by a
// run on the stack other than `told`, whose flag the sentence already named.
std::string otherHolds(const StackSnapshot& shot, std::span<const StackBar> stack,
                       const StackBar* told)
{
    std::string text;
    for (const FlagHold& hold : shot.flags) {
        const StackBar* holder = barNumbered(stack, hold.holder);
        if (holder == nullptr || holder == told)
            continue;
        text += "; " + hold.flag + " is held by " + runOf(*holder) + " (" + levelOf(*holder) +
                ", " + holderDoing(*holder) + ")";
    }
    return text;
}

std::string standstillText(const StackSnapshot& shot, std::span<const StackBar> stack,
                           const Standstill& standstill)
{
    const StackBar* holder = barNumbered(stack, standstill.holder);
    const StackBar* waiting = barNumbered(stack, standstill.waiting);
    if (holder == nullptr || waiting == nullptr)
        return "Standstill.";
    std::string text = "Standstill: " + holder->name + " is held by " + runOf(*holder) + " (" +
                       levelOf(*holder) + ", " + holderDoing(*holder) + "); " + runOf(*waiting) +
                       " waits for it (" + levelOf(*waiting) + ")";
    const auto more = std::count_if(stack.begin(), stack.end(), [&](const StackBar& bar) {
        return bar.routine && !bar.started && bar.depth > waiting->depth;
    });
    if (more > 0)
        text += "; " + plural(static_cast<std::size_t>(more), "more run waits", "more runs wait") +
                " on top";
    return text + otherHolds(shot, stack, holder) + ".";
}

std::string topText(const StackSnapshot& shot, std::span<const StackBar> stack)
{
    const StackBar& top = stack.back();
    if (!top.routine)
        return top.name + " runs (" + levelOf(top) + ")" + otherHolds(shot, stack, nullptr) + ".";
    std::string text;
    switch (stateOf(top)) {
    case RunState::Computing:
        text = runOf(top) + " computes in " + top.name + " (" + levelOf(top) + ")";
        return text + otherHolds(shot, stack, &top) + ".";
    case RunState::Waiting:
        text = runOf(top) + " waits for " + top.name + " (" + levelOf(top) + ")";
        break;
    case RunState::Handler:
    case RunState::Calling:
    case RunState::InPumpCall:
        text = runOf(top) + " in " + top.name + ", " + stateNameOf(top) + " (" + levelOf(top) + ")";
        break;
    }
    return text + otherHolds(shot, stack, nullptr) + ".";
}

} // namespace

std::string describeStack(const StackSnapshot& shot)
{
    const std::size_t onStack = std::min(shot.onStack, shot.bars.size());
    const std::span<const StackBar> stack(shot.bars.data() + (shot.bars.size() - onStack), onStack);
    if (stack.empty())
        return "Idle: the main loop waits.";
    if (shot.standstill)
        return standstillText(shot, stack, *shot.standstill);
    return topText(shot, stack);
}
