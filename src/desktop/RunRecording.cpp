#include "RunRecording.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "files/FileWriter.h"
#include "loop/MessageLoop.h"
#include "record/RecordingText.h"

RunRecording::RunRecording(std::string path, ProcessEndings& processEndings, const RunWords& words)
    : path_(std::move(path)), recorder_(clock_, words.computingRoutine, words.computationPumpCalls)
{
    if (!writeWhole())
        throw RecordingError("cannot create " + path_ + ": " + std::strerror(errno));
    processEndings.onEnding([this](const std::string& cause) {
        recorder_.ended(cause);
        write();
    });
}

bool RunRecording::writeWhole()
{
    const std::string text = recordingText(recorder_.record(), recorder_.sinceStart());
    return writeFile(path_, {text}) == FileWritten::Whole;
}

bool RunRecording::write()
{
    if (writeWhole())
        return true;
    std::fprintf(stderr, "Vantrel: cannot write the recording %s: %s\n", path_.c_str(),
                 std::strerror(errno));
    return false;
}

RunRecording::Session::Session(RunRecording& recording) : recording_(recording)
{
    MessageLoop::current().observers().add(recording_.recorder_);
    recording_.recorder_.watchBuffers();
}

RunRecording::Session::~Session()
{
    recording_.recorder_.ended("the program ended");
    recording_.recorder_.stopWatchingBuffers();
    MessageLoop::current().observers().remove(recording_.recorder_);
}
