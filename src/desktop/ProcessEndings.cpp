#include "ProcessEndings.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <sys/signalfd.h>
#include <system_error>
#include <unistd.h>

namespace {

// The endings an exit() runs: those of the Watch that lives, if one does.
std::atomic<ProcessEndings*> watchedAtExit{nullptr};

} // namespace

ProcessEndings::ProcessEndings()
{
    sigemptyset(&taken_);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN)
            sigaddset(&taken_, signal);
    }
    if (const int error = ::pthread_sigmask(SIG_BLOCK, &taken_, &previousMask_))
        throw std::system_error(error, std::generic_category(), "cannot block ending signals");
    descriptor_ = ::signalfd(-1, &taken_, SFD_NONBLOCK | SFD_CLOEXEC);
    if (descriptor_ < 0) {
        const int error = errno;
        ::pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
        throw std::system_error(error, std::generic_category(), "cannot read ending signals");
    }
}

ProcessEndings::~ProcessEndings()
{
    ::close(descriptor_);
    ::pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

ProcessEndings::Watch::Watch(ProcessEndings& watched)
    : notifier_(std::make_unique<QSocketNotifier>(watched.descriptor_, QSocketNotifier::Read))
{
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [&watched] {
        signalfd_siginfo arrived{};
        if (::read(watched.descriptor_, &arrived, sizeof arrived) == sizeof arrived)
            watched.endBy(static_cast<int>(arrived.ssi_signo));
    });
    // Registered once, after Qt's own exit-time clean-ups, so it runs before them.
    static std::once_flag registered;
    std::call_once(registered, [] { std::atexit(exiting); });
    watchedAtExit = &watched;
}

ProcessEndings::Watch::~Watch()
{
    watchedAtExit = nullptr;
}

void ProcessEndings::exiting()
{
    if (ProcessEndings* watched = watchedAtExit.exchange(nullptr))
        watched->runEndings("the process exited before the program ended: its display went away");
}

void ProcessEndings::runEndings(const std::string& cause)
{
    if (std::exchange(ended_, true))
        return;
    for (const Ending& ending : endings_)
        ending(cause);
}

void ProcessEndings::endBy(int signal)
{
    watchedAtExit = nullptr;
    runEndings(std::string("SIG") + ::sigabbrev_np(signal) + " ended the process");
    // Unblocked on this thread alone, the signal raised here reaches this thread at once.
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signal);
    std::_Exit(128 + signal); // not reached: the signal's default is to end the process
}
