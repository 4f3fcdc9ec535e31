// Random runs: the whole program, from WinMain, driven by random input scripts on the
// virtual clock, each run in a child process of its own so that a crash, an abort or a run
// that never ends is reported with its seed like any broken rule. After each run: the rule
// replay of its trace, WinMain's result, no work buffer left, the list equal to the lines
// appended, every saved log a prefix of the final log, the heartbeat equal to the ticks of
// Timer3, and error boxes only where an allocation failed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Listeners.h"
#include "RandomScript.h"
#include "RuleChecker.h"
#include "app/Now.h"
#include "app/TApplication.h"
#include "app/WinMain.h"
#include "backend_headless/HeadlessBackend.h"
#include "backend_headless/VirtualRun.h"
#include "program/VantrelUnit.h"
#include "program/VantrelWords.h"
#include "text/SysUtils.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr int Blocks = 4;
#ifdef __SANITIZE_ADDRESS__
constexpr std::uint64_t SeedsPerBlock = 50;
#else
constexpr std::uint64_t SeedsPerBlock = 75;
#endif

// Writes what broke to `report` and ends the child process that runs the script.
[[noreturn]] void stop(int report, const std::string& what)
{
    const std::string text = what + "\n";
    const bool written = ::write(report, text.data(), text.size()) >= 0;
    std::_Exit(written ? 1 : 3);
}

// Runs the program on `script`; stops at the first broken rule and reports it to `report`.
void runScript(const RandomScript& script, int report)
{
    using What = RandomScript::Action::What;
    HeadlessBackend backend;
    backend.limit = std::chrono::minutes(30); // scripts end within a few minutes
    TApplication application(backend);
    VirtualRun run(backend, vantrelWords().computationPumpCalls);
    run.waitPass = script.waitPass;
    run.computation = script.computation;
    RuleChecker checker;
    std::vector<std::string> lines;
    std::vector<std::string> saves;
    std::size_t boxesSeen = 0;
    int heartbeats = 0;
    bool memoryGone = false;
    int refusals = 0;

    const auto see = [&](const TraceEvent& event) {
        checker.see(event);
        if (!checker.violation().empty())
            stop(report, checker.violation());
    };
    // Boxes are recorded by the backend; the checker sees them before the next event.
    const auto seeBoxes = [&] {
        for (; boxesSeen < backend.errorBoxes.size(); boxesSeen++)
            see({TraceEvent::Kind::ErrorBox, backend.errorBoxes[boxesSeen].text});
    };
    const auto note = [&](const TraceEvent& event) {
        seeBoxes();
        see(event);
    };
    const LargeBuffer::ProbeOverride memory([&]() -> std::uint64_t {
        if (!memoryGone)
            return LargeBuffer::systemAvailableMemory();
        ++refusals;
        return 0;
    });
    std::optional<OnPeerChange> changes;

    // The form exists once Run has started; the script is laid out at its first poll.
    backend.at(0ms, [&] {
        changes.emplace(backend, [&](TControl& control, Aspect aspect) {
            if (&control == Form1->ListBox1 && aspect == Aspect::Items) {
                const TStrings& items = *Form1->ListBox1->Items;
                lines.emplace_back(items[items.Count() - 1]);
                note({TraceEvent::Kind::Line, lines.back().substr(9)});
            } else if (aspect == Aspect::Checked) {
                const auto* box = static_cast<TCheckBox*>(&control);
                note({&control == Form1->CheckBox1 ? TraceEvent::Kind::CheckBox1
                                                   : TraceEvent::Kind::CheckBox2,
                      "", box->Checked});
            }
        });
        Form1->Timer3->OnTimer = [&, handler = Form1->Timer3->OnTimer.get()](TObject* Sender) {
            ++heartbeats;
            note({TraceEvent::Kind::Heartbeat});
            handler(Sender);
        };
        Form1->Button5->OnClick = [&, handler = Form1->Button5->OnClick](TObject* Sender) {
            note({TraceEvent::Kind::Save});
            handler(Sender);
            std::ifstream file(FormatDateTime("YYYYMMDD_HHNNSS", Now()) + ".log", std::ios::binary);
            std::stringstream content;
            content << file.rdbuf();
            saves.push_back(content.str());
        };
        for (const RandomScript::Action& action : script.actions) {
            switch (action.what) {
            case What::TimerOn:
                backend.click(action.at, Form1->Button1);
                break;
            case What::TimerOff:
                backend.click(action.at, Form1->Button2);
                break;
            case What::CloseButton:
                backend.click(action.at, Form1->Button3);
                break;
            case What::TerminateButton:
                backend.click(action.at, Form1->Button4);
                break;
            case What::SaveLog:
                backend.click(action.at, Form1->Button5);
                break;
            case What::CheckBox1:
                backend.toggle(action.at, Form1->CheckBox1, action.on);
                break;
            case What::CheckBox2:
                backend.toggle(action.at, Form1->CheckBox2, action.on);
                break;
            case What::CloseBox:
                backend.at(action.at, [&] {
                    note({TraceEvent::Kind::CloseBox});
                    Application->queue().post({MessageKind::Close, Form1});
                });
                break;
            case What::MemoryGone:
            case What::MemoryBack:
                backend.at(action.at, [&memoryGone, gone = action.what == What::MemoryGone] {
                    memoryGone = gone;
                });
                break;
            }
        }
    });

    const int result = WinMain(nullptr, nullptr, nullptr, 1);
    seeBoxes();
    checker.end();
    if (!checker.violation().empty())
        stop(report, checker.violation());

    const auto expect = [report](bool ok, const std::string& what) {
        if (!ok)
            stop(report, what);
    };
    expect(result == 0, "WinMain returned " + std::to_string(result));
    expect(LargeBuffer::liveBuffers() == 0,
           std::to_string(LargeBuffer::liveBuffers()) + " work buffers left mapped");
    const TStrings& items = *Form1->ListBox1->Items;
    std::vector<std::string> listed;
    std::string finalLog;
    for (int i = 0; i < items.Count(); i++) {
        listed.emplace_back(items[i]);
        finalLog += std::string(items[i]) + "\r\n";
    }
    expect(listed == lines, "the list differs from the lines appended");
    for (const std::string& saved : saves)
        expect(finalLog.starts_with(saved), "a saved log is not a prefix of the final log");
    const AnsiString heartbeat = Form1->Label1->Caption;
    expect(StrToIntDef(heartbeat, 0) == heartbeats,
           "heartbeat " + heartbeat + " after " + std::to_string(heartbeats) + " ticks of Timer3");
    for (const HeadlessBackend::ErrorBox& box : backend.errorBoxes)
        expect(box.caption == "Vantrel Problem" &&
                   box.text == TApplication::ExternalExceptionMessage,
               "an error box \"" + box.text + "\" under \"" + box.caption + "\"");
    expect(static_cast<int>(backend.errorBoxes.size()) >= refusals,
           std::to_string(refusals) + " refused buffers but " +
               std::to_string(backend.errorBoxes.size()) + " error boxes");
}

struct Outcome {
    bool kept = true;
    std::string report;
};

// Runs `seed` in a child process inside a scratch directory; a child that crashes, aborts
// or runs past a minute breaks the rules as much as one that reports a broken rule.
Outcome runSeed(std::uint64_t seed)
{
    const RandomScript script = RandomScript::generate(seed);
    int channel[2];
    if (::pipe(channel) != 0)
        return {false, "cannot make a pipe"};
    std::string pattern = (fs::temp_directory_path() / "vantrel-random-XXXXXX").string();
    const fs::path directory = ::mkdtemp(pattern.data());
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        ::alarm(60);
        fs::current_path(directory); // where SaveLog writes
        runScript(script, channel[1]);
        std::_Exit(0);
    }
    ::close(channel[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<std::size_t>(n));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    fs::remove_all(directory);
    if (WIFSIGNALED(status))
        report += "ended by signal " + std::to_string(WTERMSIG(status)) + "\n";
    const bool kept = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return {kept, kept ? "" : report + script.describe()};
}

// The fixed seeds in blocks, so that ctest can run them side by side.
class FixedSeeds : public ::testing::TestWithParam<int> {};

TEST_P(FixedSeeds, KeepEveryRule)
{
    const auto started = std::chrono::steady_clock::now();
    int broken = 0;
    const std::uint64_t first = GetParam() * SeedsPerBlock + 1;
    for (std::uint64_t seed = first; seed < first + SeedsPerBlock; seed++) {
        const Outcome outcome = runSeed(seed);
        if (!outcome.kept) {
            ++broken;
            ADD_FAILURE() << outcome.report;
        }
    }
    const auto took = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::steady_clock::now() - started);
    std::printf("random runs: %d of seeds %llu to %llu broke a rule (%lld s)\n", broken,
                static_cast<unsigned long long>(first),
                static_cast<unsigned long long>(first + SeedsPerBlock - 1),
                static_cast<long long>(took.count()));
}

INSTANTIATE_TEST_SUITE_P(RandomRuns, FixedSeeds, ::testing::Range(0, Blocks));

TEST(RandomRuns, AFreshSeedKeepsEveryRule)
{
    // VANTREL_RANDOM_SEED replays a seed that failed.
    const char* chosen = std::getenv("VANTREL_RANDOM_SEED");
    const std::uint64_t seed = chosen != nullptr
                                   ? std::strtoull(chosen, nullptr, 10)
                                   : std::random_device()() + Blocks * SeedsPerBlock + 1;
    const Outcome outcome = runSeed(seed);
    EXPECT_TRUE(outcome.kept) << "fresh seed " << seed
                              << " (replay with VANTREL_RANDOM_SEED=" << seed
                              << "): " << outcome.report;
}

} // namespace
