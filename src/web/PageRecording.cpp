#include "PageRecording.h"

#include "app/Now.h"
#include "files/FileWriter.h"
#include "loop/MessageLoop.h"
#include "record/RecordingText.h"
#include "text/SysUtils.h"

PageRecording::PageRecording(WebBackend& backend, const RunWords& words)
    : backend_(backend), recorder_(clock_, words.computingRoutine, words.computationPumpCalls)
{
    MessageLoop::current().observers().add(recorder_);
    recorder_.watchBuffers();
    backend_.pageRequests().add(*this);
}

PageRecording::~PageRecording()
{
    backend_.pageRequests().remove(*this);
    recorder_.stopWatchingBuffers();
    MessageLoop::current().observers().remove(recorder_);
}

void PageRecording::scenarioAsked()
{
    const std::string text = recordingText(recorder_.record(), recorder_.sinceStart());
    // The Worker's file system holds it only until the page has it; it cannot be short of room.
    writeFile(FormatDateTime("YYYYMMDD_HHNNSS", Now()) + ".scenario", {text});
}
