// --record FILE: the real run recorded (src/record/) and written to FILE as a scenario that
// vantrel-scenario replays. The file is written when the recording is made, holding the start
// alone, so that a file that cannot be created is known before the window opens; then whole
// when the program has ended, and when a signal or an exit() ends the process before the
// program has ended (ProcessEndings.h).
//
// Made on the main thread before the GUI thread starts, on the process's endings taken over
// there; its Session runs on the GUI thread for as long as the program does.
#pragma once

#include <stdexcept>
#include <string>

#include "ProcessEndings.h"
#include "loop/Clock.h"
#include "record/RunRecorder.h"
#include "watch/RunWords.h"

class RecordingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class RunRecording {
public:
    // Throws RecordingError, whose message names the file, when it cannot be created. The
    // endings must outlive this; `words` are the program's (watch/RunWords.h).
    RunRecording(std::string path, ProcessEndings& processEndings, const RunWords& words);

    // Follows the current loop, and the work buffers, while it lives: from after the
    // application object is made until WinMain has returned, when the program has ended.
    class Session {
    public:
        explicit Session(RunRecording& recording);
        Session(const Session&) = delete;
        Session& operator=(const Session&) = delete;
        ~Session();

    private:
        RunRecording& recording_;
    };

    // Writes the run as far as it went; false after saying on stderr why it could not.
    bool write();

private:
    // The run as far as it went, in the file; false with errno set when it is not there whole.
    bool writeWhole();

    std::string path_;
    RealClock clock_;
    RunRecorder recorder_;
};
