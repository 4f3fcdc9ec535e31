// The live call stack for the page: the stack and queue models, fed by the one watcher of the
// run, and about five times a second a snapshot of their last ten seconds, sent to the page as
// JSON, with the states' colours and the words the desktop's call-stack window uses. It draws
// at the backend's polls, so it runs inside a pump call at most, never inside the handler
// whose changes it shows.
#pragma once

#include "loop/Backend.h"
#include "loop/BackendObserver.h"
#include "watch/RecentStack.h"
#include "watch/RunWatcher.h"
#include "watch/StackEventQueue.h"

#include <string>

class PageStackView final : private BackendObserver {
public:
    // `backend` and the program's `words` must outlive the view.
    PageStackView(Backend& backend, const RunWords& words);
    PageStackView(const PageStackView&) = delete;
    PageStackView& operator=(const PageStackView&) = delete;
    ~PageStackView();

private:
    void polled() override;

    Backend& backend_;
    StackEventQueue pending_;
    RunWatcher watcher_;
    RecentStack recent_;
    SteadyTime lastSent_;
};

// The JSON the page's stack view draws (src/web/stack-view.js).
std::string pageStackJson(const StackSnapshot& shot);
