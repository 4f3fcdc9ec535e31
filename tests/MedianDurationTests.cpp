// The median of the recorded durations: the middle value, the lower middle one for an even
// count, counted to the microsecond however often a value comes.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "record/MedianDuration.h"

namespace {

using namespace std::chrono_literals;

TEST(MedianDuration, IsTheMiddleValueOrTheLowerOfTheTwoMiddleOnes)
{
    struct Case {
        const char* name;
        std::vector<SteadyTime> values;
        std::optional<SteadyTime> median;
    };
    const Case cases[] = {
        {"none", {}, std::nullopt},
        {"one", {80ms}, 80ms},
        {"an odd count, in any order", {90ms, 70ms, 80ms}, 80ms},
        {"an even count", {4ms, 1ms, 3ms, 2ms}, 2ms},
        {"one slow outlier moves nothing", {80ms, 81ms, 79ms, 470ms, 80ms}, 80ms},
        {"repeated values count each time", {2us, 2us, 2us, 900us, 900us}, 2us},
        {"below a microsecond counts as none", {999ns, 1500ns, 1999ns}, 1us},
        {"a negative duration counts as zero", {-5ms, 0ms, 3ms}, 0ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MedianDuration samples;
        for (const SteadyTime value : c.values)
            samples.add(value);
        EXPECT_EQ(samples.count(), c.values.size());
        EXPECT_EQ(samples.median(), c.median);
    }
}

} // namespace
