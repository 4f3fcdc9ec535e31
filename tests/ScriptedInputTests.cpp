// When a scenario's actions are posted: a timed one from its moment on; one anchored to the
// log at its line count from its moment on, or at the last poll before the next line may
// come, or at once when the log has passed it; one at a poll, in order.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "scenario/ScriptedInput.h"

namespace {

using namespace std::chrono_literals;
using Anchor = Scenario::Anchor;

// Each case builds a fresh input holding one action due at 500 ms and polls it a single time, so
// the outcome rests on that poll and on the pump call, if any, begun before it.
TEST(ScriptedInput, PostsAnActionAtTheFirstPollThatFindsItDue)
{
    struct Case {
        const char* name;
        std::optional<Anchor> anchor;      // of an action at 500 ms
        std::optional<std::size_t> pumpAt; // the lines as the pump call in progress began
        // In order: the moment, the log's line count, then three flags. As the cases use them, the
        // flags say that a line-writing tick comes next, that a pump call is returning, and that
        // this pump call is the last of its computation.
        ScriptedInput::Poll poll;
        bool posted;
    };
    const Case cases[] = {
        {"timed, before its moment",
         std::nullopt,
         std::nullopt,
         {499ms, 0, true, true, true},
         false},
        {"timed, at its moment", std::nullopt, std::nullopt, {500ms, 0, false, false, false}, true},
        {"anchored, its lines at its moment",
         Anchor{3},
         std::nullopt,
         {500ms, 3, false, false, false},
         true},
        {"anchored, its moment before its lines",
         Anchor{3},
         std::nullopt,
         {900ms, 2, true, true, true},
         false},
        {"anchored, its lines before its moment",
         Anchor{3},
         2,
         {400ms, 3, false, false, false},
         false},
        {"anchored, before its moment, a line-writing tick next",
         Anchor{3},
         std::nullopt,
         {400ms, 3, true, false, false},
         true},
        {"anchored, before its moment, a pump call returns",
         Anchor{3},
         3,
         {400ms, 3, false, true, false},
         false},
        {"anchored, before its moment, a computation's last pump call returns",
         Anchor{3},
         3,
         {400ms, 3, false, true, true},
         true},
        {"anchored, in a computation's last pump call, something still to take",
         Anchor{3},
         3,
         {400ms, 3, false, false, true},
         false},
        {"in its pump call, before its moment, the call that wrote the line returns",
         Anchor{3, true},
         2,
         {400ms, 3, false, true, false},
         true},
        {"in its pump call, before its moment, a call begun after the line returns",
         Anchor{3, true},
         3,
         {400ms, 3, false, true, false},
         false},
        {"in its pump call, at the top level",
         Anchor{3, true},
         std::nullopt,
         {400ms, 3, false, true, false},
         false},
        {"anchored, the log past its line before its moment",
         Anchor{3},
         std::nullopt,
         {400ms, 4, false, false, false},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int posts = 0;
        ScriptedInput input({{500ms, c.anchor, [&] { ++posts; }}});
        // This must precede the poll, which compares the two counts. With the log at 3 lines, a
        // call begun at 2 saw the third line written, while one begun at 3 came after it. Without
        // a value the poll is at the top level.
        if (c.pumpAt)
            input.pumpBegin(*c.pumpAt);
        input.poll(c.poll);
        // Counting the posts, rather than setting a flag, also catches an action posted twice by
        // one poll.
        EXPECT_EQ(posts, c.posted ? 1 : 0);
    }
}

TEST(ScriptedInput, PostsOneActionAPollInTheOrderWritten)
{
    std::vector<int> posted;
    // At 1 ms all three are due, the second because its anchor of 0 lines matches the empty log.
    // What spreads them over several polls is therefore the rule of one action a poll.
    ScriptedInput input({{0ms, std::nullopt, [&] { posted.push_back(1); }},
                         {0ms, Anchor{0}, [&] { posted.push_back(2); }},
                         {0ms, std::nullopt, [&] { posted.push_back(3); }}});
    const ScriptedInput::Poll poll{1ms, 0, false, true, false};
    input.poll(poll);
    EXPECT_EQ(posted, (std::vector<int>{1}));
    input.poll(poll);
    input.poll(poll);
    // The fourth poll finds nothing left to post; it must neither repeat an action nor fail on the
    // empty rest.
    input.poll(poll);
    EXPECT_EQ(posted, (std::vector<int>{1, 2, 3}));
}

TEST(ScriptedInput, AnActionWaitsForTheOneBeforeIt)
{
    std::vector<int> posted;
    // The second action has been due since 0 ms, so the first one alone can hold it back.
    ScriptedInput input({{0ms, Anchor{5}, [&] { posted.push_back(1); }},
                         {0ms, std::nullopt, [&] { posted.push_back(2); }}});
    input.poll({1s, 4, false, true, false});
    EXPECT_TRUE(posted.empty()) << "the timed action comes after the anchored one";
    // Now the log has the 5 lines the first action waits for. Two polls are needed, since each
    // posts at most one action.
    input.poll({1s, 5, false, true, false});
    input.poll({1s, 5, false, true, false});
    EXPECT_EQ(posted, (std::vector<int>{1, 2}));
}

} // namespace
