// The exception family that reaches the user: every failure the program reports is an
// Exception whose Message is shown under the application title.
#pragma once

#include "AnsiString.h"

class Exception {
public:
    explicit Exception(AnsiString message) : Message(std::move(message)) {}
    virtual ~Exception() = default;

    AnsiString Message;
};

// A failure that was not an Exception (for example std::bad_alloc), wrapped by the
// dispatch guard so it can be reported like any other.
class EExternalException : public Exception {
public:
    using Exception::Exception;
};

class EFCreateError : public Exception {
public:
    using Exception::Exception;
};

class EWriteError : public Exception {
public:
    using Exception::Exception;
};

class EOutOfResources : public Exception {
public:
    using Exception::Exception;
};

class EResNotFound : public Exception {
public:
    using Exception::Exception;
};

// A form description that cannot be read; the message names the line.
class EReadError : public Exception {
public:
    using Exception::Exception;
};
