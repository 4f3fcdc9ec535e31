// The live session, recorded as it runs (record/), so that the page can ask for it as a
// scenario that vantrel-scenario replays: it is written to YYYYMMDD_HHNNSS.scenario, which the
// page receives as a download, as far as the run went at that poll.
//
// Follows the current loop and the work buffers while it lives: from after the application
// object is made until WinMain has returned.
#pragma once

#include "backend_web/WebBackend.h"
#include "loop/Clock.h"
#include "record/RunRecorder.h"
#include "watch/RunWords.h"

class PageRecording final : private WebBackend::PageRequests {
public:
    // `backend` and the program's `words` must outlive the recording.
    PageRecording(WebBackend& backend, const RunWords& words);
    PageRecording(const PageRecording&) = delete;
    PageRecording& operator=(const PageRecording&) = delete;
    ~PageRecording();

private:
    void scenarioAsked() override;

    WebBackend& backend_;
    RealClock clock_;
    RunRecorder recorder_;
};
