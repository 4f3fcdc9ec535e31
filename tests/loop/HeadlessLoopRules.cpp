// The loop's rules on the headless backend: virtual time, and error boxes that are noted and
// return at once, which replays rely on.
#include "LoopRules.h"
#include "backend_headless/HeadlessBackend.h"

namespace {

LoopBackendMaker headless()
{
    return {
        "Headless",
        [] { return std::make_shared<HeadlessBackend>(); },
        [](Backend& backend, Milliseconds duration) {
            static_cast<HeadlessBackend&>(backend).advance(duration);
        },
        LoopBackendMaker::ErrorBox::ReturnsAtOnce,
        [] {},
    };
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Headless, LoopRules, ::testing::Values(headless()));
