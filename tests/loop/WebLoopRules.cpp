// The loop's rules on the browser page's backend, in a Worker on the real clock: time passes
// by sleeping, and the error box runs our loop until the page, here the test, writes that it
// was closed. The Worker that runs the suite (tests/web/loop-rules-worker.js) gives the backend
// its input ring, and the test writes to it as the page would.
#include "LoopRules.h"
#include "backend_web/WebBackend.h"
#include "backend_web/WebPage.h"

extern "C" {
// Writes one record to the input ring, as the page does (loop-rules.js).
void vantrelTestWriteInput(int kind, int id, double value);
}

namespace {

// Counts the boxes shown, whose serials the backend gives in that order from 0.
struct WebUnderTest final : BackendObserver {
    WebUnderTest() { backend.observers().add(*this); }
    ~WebUnderTest() override { backend.observers().remove(*this); }
    void errorBoxShown(const AnsiString&, const AnsiString&) override { ++boxesShown; }

    WebBackend backend;
    int boxesShown = 0;
};

WebUnderTest* current = nullptr;

LoopBackendMaker web()
{
    return {
        "Web",
        [] {
            auto underTest = std::make_shared<WebUnderTest>();
            current = underTest.get();
            return std::shared_ptr<Backend>(underTest, &underTest->backend);
        },
        [](Backend& backend, Milliseconds duration) { backend.clock().sleep(duration); },
        LoopBackendMaker::ErrorBox::RunsTheLoop,
        [] {
            if (current->boxesShown > 0)
                vantrelTestWriteInput(static_cast<int>(InputKind::ErrorBoxClosed),
                                      current->boxesShown - 1, 0);
        },
    };
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Web, LoopRules, ::testing::Values(web()));
