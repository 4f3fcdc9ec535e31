/*
 * Takes the ending signals as data read from a descriptor. The constructor blocks them and opens
 * the signalfd; a Watch's notifier reads one record when the event loop finds it readable and
 * hands the signal's number to end(), which runs the endings and then lets that signal end the
 * process.
 */
#include "TerminationSignals.h"

#include <cerrno>
#include <cstdlib>
#include <pthread.h>
#include <sys/signalfd.h>
#include <system_error>
#include <unistd.h>

TerminationSignals::TerminationSignals()
{
    sigemptyset(&taken_);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction current {};
        // An ignored signal is left out of the set: under nohup, which ignores SIGHUP, only
        // SIGTERM and SIGINT are taken.
        if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN)
            sigaddset(&taken_, signal);
    }
    // pthread_sigmask returns its error instead of setting errno.
    if (const int error = ::pthread_sigmask(SIG_BLOCK, &taken_, &previousMask_))
        throw std::system_error(error, std::generic_category(), "cannot block ending signals");
    descriptor_ = ::signalfd(-1, &taken_, SFD_NONBLOCK | SFD_CLOEXEC);
    if (descriptor_ < 0) {
        const int error = errno;
        ::pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
        throw std::system_error(error, std::generic_category(), "cannot read ending signals");
    }
}

TerminationSignals::~TerminationSignals()
{
    ::close(descriptor_);
    ::pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

TerminationSignals::Watch::Watch(TerminationSignals& watched)
    : notifier_(std::make_unique<QSocketNotifier>(watched.descriptor_, QSocketNotifier::Read))
{
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [&watched] {
        signalfd_siginfo arrived{};
        // The descriptor does not block, so a wake-up with nothing to read fails here and is
        // passed over.
        if (::read(watched.descriptor_, &arrived, sizeof arrived) == sizeof arrived)
            watched.end(static_cast<int>(arrived.ssi_signo));
    });
}

void TerminationSignals::end(int signal)
{
    for (const Ending& ending : endings_)
        ending(signal);
    // Unblocked on this thread alone, the signal raised here reaches this thread at once.
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signal);
    std::_Exit(128 + signal); // not reached: the signal's default is to end the process
}
