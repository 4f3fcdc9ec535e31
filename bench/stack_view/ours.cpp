// What the "Call stack" window costs the run it watches: the real program on the Qt backend,
// its window shown, CheckBox1 off, "Timer ON" clicked at the start, for the given number of
// seconds; with the argument "view", the window (--stack-view) watches it, and without it the
// same program runs unwatched, the peer. Prints ms_function1 (the median run of Function1,
// from its "start using" line to its "finished" line) and heartbeat_per_s (the rate at which
// the heartbeat label counted up over the run).
#include <QApplication>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "app/TApplication.h"
#include "backend_qt/QtBackend.h"
#include "common/Figures.h"
#include "components/TTimer.h"
#include "desktop/ProcessStart.h"
#include "desktop/RunWatching.h"
#include "program/VantrelUnit.h"
#include "program/VantrelWords.h"
#include "text/SysUtils.h"

int main(int argc, char** argv)
{
    const long seconds = bench::sizeArgument(argc, argv, 1, 15);
    const bool view = argc > 2 && std::strcmp(argv[2], "view") == 0;
    int qtArgumentCount = 1;
    sendImagesThroughConnection(); // as the program does
    QApplication qt(qtArgumentCount, argv);
    QtBackend backend;
    TApplication application(backend);
    std::optional<RunWatching> watching;
    if (view)
        watching.emplace(backend, RunWatching::Watchers{nullptr, true}, vantrelWords());
    application.CreateForm(Form1);
    Form1->CheckBox1->Checked = false;

    // Function1's runs, timed by the lines that open and close them, per sender.
    struct RunTimer final : TStrings::Observer {
        explicit RunTimer(TStrings& log) : log(log) {}
        void added(int index) override
        {
            const std::string line(log[index]);
            const std::size_t sender = 9, senderEnd = line.find(' ', sender);
            const std::string who = line.substr(sender, senderEnd - sender);
            if (line.ends_with(" start using Function1..."))
                started[who] = bench::seconds();
            else if (line.ends_with(" finished Function1...") && started.contains(who))
                runs.push_back(bench::seconds() - started[who]);
        }

        TStrings& log;
        std::map<std::string, double> started;
        std::vector<double> runs;
    };
    TStrings& log = *Form1->ListBox1->Items;
    RunTimer runTimer(log);
    log.observers().add(runTimer);

    application.queue().post({MessageKind::Click, Form1->Button1});
    double begin = 0, end = 0;
    int countAtBegin = 0, countAtEnd = 0;
    auto* start = new TTimer(&application);
    start->Interval = 1000; // the window is up, the first run under way
    start->OnTimer = [&](TObject*) {
        start->Enabled = false;
        begin = bench::seconds();
        countAtBegin = StrToIntDef(Form1->Label1->Caption, 0);
    };
    auto* stop = new TTimer(&application);
    stop->Interval = static_cast<unsigned>(seconds * 1000 + 1000);
    stop->OnTimer = [&](TObject*) {
        stop->Enabled = false;
        end = bench::seconds();
        countAtEnd = StrToIntDef(Form1->Label1->Caption, 0);
        Form1->Timer1->Enabled = false;
        Form1->Timer2->Enabled = false;
        application.Terminate();
    };
    application.Run();
    log.observers().remove(runTimer);
    watching.reset();

    bench::report("ms_function1", bench::median(runTimer.runs) * 1e3);
    bench::report("heartbeat_per_s", (countAtEnd - countAtBegin) / (end - begin));
    Form1 = nullptr; // the application destroys the form
}
