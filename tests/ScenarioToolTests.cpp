// vantrel-scenario end to end: the built tool replays scenarios in a process of its own, as a
// user runs it; its conventions, the stack summary of a standstill, SaveLog, that the picture
// and the trace hold one bar or span per handler and per run of the log, and what the
// picture's queue lane and the --stack output's queue lines show.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Result {
    int status;
    std::string out;
    std::string err;
};

std::string readFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class ScenarioTool : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override
    {
        dir = fs::temp_directory_path() /
              ("vantrel-scenario-test-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path write(const std::string& name, const std::string& text)
    {
        std::ofstream(dir / name, std::ios::binary) << text;
        return dir / name;
    }

    // Runs the tool with `arguments` (already quoted where needed) in the C locale, after the
    // shell commands `before` (limits on the process). One that hangs is ended after a minute.
    Result run(const std::string& arguments, const std::string& before = "")
    {
        const std::string command = "cd '" + dir.string() + "' && " + before + " LC_ALL=C " +
                                    "timeout 60 '" + VANTREL_SCENARIO_TOOL + "' " + arguments +
                                    " >out.txt 2>err.txt";
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(dir / "out.txt"),
                readFile(dir / "err.txt")};
    }
};

TEST_F(ScenarioTool, FollowsTheConventionsOfACommandLineTool)
{
    write("bad.scenario", "click \"Timer ON\"\n\nwiat 2s\n");
    write("nobutton.scenario", "# no such caption\nclick \"Timer OFFF\"\n");
    write("good.scenario", "end 1s\n");
    write("nul.scenario", std::string("click \"Timer\0ON\"\n", 17));
    write("latin1.scenario", "# caption in Latin-1\ncheck \"Caf\xe9\"\n");
    write("late.scenario", "start 9999-12-31 23:59:59\nclick SaveLog\nend 2s\n");
    write("just-in-time.scenario", "start 9999-12-31 23:59:00\nend 59s\n");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    const struct {
        const char* name;
        std::string arguments;
        int status;
        const char* out; // a part of stdout
        const char* err; // a part of stderr
    } cases[] = {
        {"version", "--version", 0, "vantrel-scenario 1.0.0.0\n", ""},
        {"help", "--help", 0, "Usage: vantrel-scenario [--stack]", ""},
        {"unknown option", "--stak good.scenario", 2, "", "unknown option --stak"},
        {"missing file name", "good.scenario --svg", 2, "", "--svg needs a file name"},
        {"empty picture name", "--svg '' good.scenario", 2, "", "--svg needs a file name"},
        {"empty trace name", "--trace '' good.scenario", 2, "", "--trace needs a file name"},
        {"two scenarios", "good.scenario good.scenario", 2, "", "only one scenario"},
        {"missing scenario", "missing.scenario", 2, "", "cannot read missing.scenario"},
        {"a directory", ". ", 2, "", "cannot read .: it is a directory"},
        {"a device", "/dev/zero", 2, "", "cannot read /dev/zero: it is not a regular file"},
        {"a FIFO without a writer", "fifo", 2, "", "cannot read fifo: it is not a regular file"},
        {"endless standard input", "< /dev/zero", 2, "",
         "cannot read <stdin>: it is larger than 16 MiB"},
        {"malformed scenario", "bad.scenario", 2, "", "bad.scenario:3: unknown word \"wiat\""},
        {"a NUL byte", "nul.scenario", 2, "",
         "nul.scenario:1: \"Timer\\x00ON\" holds a byte that is not text"},
        {"a byte that is not UTF-8", "latin1.scenario", 2, "",
         "latin1.scenario:2: \"Caf\\xe9\" holds a byte that is not text"},
        {"a run past the year 9999", "late.scenario", 2, "",
         "late.scenario:1: the replay would run past the year 9999"},
        {"a run that ends in the year 9999", "just-in-time.scenario", 0, "", ""},
        {"from standard input", "< bad.scenario", 2, "", "<stdin>:3: unknown word"},
        {"a button the window lacks", "nobutton.scenario", 2, "",
         "nobutton.scenario:2: the window has no button named or captioned \"Timer OFFF\""},
        {"unwritable picture", "--svg no/such/dir/x.svg good.scenario", 1, "", "cannot write"},
        {"a quiet run", "good.scenario", 0, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result result = run(c.arguments);
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_NE(result.out.find(c.out), std::string::npos) << result.out;
        EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
    }
}

TEST_F(ScenarioTool, TheStackSummaryOfAStandstillShowsTheWaitingRunAboveTheHolderAndBothFlags)
{
    write("standstill.scenario", "check CheckBox1\n"
                                 "click \"Timer ON\"\n"
                                 "at 3500ms\n"
                                 "click \"Timer OFF\"\n"
                                 "end 10s\n");
    const Result result = run("--stack standstill.scenario");
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string summary = result.out.substr(result.out.find("\n--\n") + 4);
    EXPECT_EQ(summary,
              "stopped at the end, 09:00:10 (10.000 s); the program had not ended\n"
              "call stack (5 deep, outermost first):\n"
              "  Timer1Timer\n"
              "    Function1 (Timer1), inside a pump call since 3.000 s\n"
              "      Timer2Timer\n"
              "        Function2 (Timer2), calling Function1 since 3.000 s\n"
              "          Function1 (Timer2), waiting in its loop since 3.000 s\n"
              "queue at the end: empty\n"
              "standstill: Function1 (Timer2) has waited since 3.000 s for Function1Busy, held "
              "by Function1 (Timer1) below it\n"
              "Function1Busy: true\n"
              "Function2Busy: true\n"
              "message pump calls made by the routines: 7130\n"
              "work buffers held: 1 (256 MiB)\n"
              "termination request: none\n"
              "heartbeat (Label1): 100\n");
    // The "Timer OFF" line is written in the waiting run's pump call, five frames deep.
    EXPECT_NE(result.out.find("\n          09:00:03 Test Finished"), std::string::npos);
}

TEST_F(ScenarioTool, ALineOfCountlessWordsFailsAtItsFirstBadWordInLittleMemory)
{
    std::string words;
    for (int i = 0; i < 5'000'000; ++i)
        words += "\"\" ";
    write("words.scenario", words + "\n");
    // Far less than the words would take if all of them were held. The sanitizers reserve
    // their shadow memory up front, which no limit this small admits, so there the limit is
    // left out and only the error is checked; the build without them holds the limit.
#ifdef __SANITIZE_ADDRESS__
    const char* limit = "";
#else
    const char* limit = "ulimit -v 262144 &&";
#endif
    const Result result = run("words.scenario", limit);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err.find("words.scenario:1: unknown word \"\""), 0u) << result.err;
}

TEST_F(ScenarioTool, AProgramThatEndsAtTheEndTimeHasEnded)
{
    for (const char* end : {"2000ms", "2001ms"}) {
        SCOPED_TRACE(end);
        // The computation from 1 s holds Close() back until 2 s.
        write("close.scenario", std::string("computation 1000ms\n"
                                            "click \"Timer ON\"\n"
                                            "at 1500ms\n"
                                            "click \"Close()\"\n"
                                            "end ") +
                                    end + "\n");
        const Result result = run("--stack close.scenario");
        ASSERT_EQ(result.status, 0) << result.err;
        std::string summary = result.out.substr(result.out.find("\n--\n") + 4);
        // What still waited is no matter here.
        const std::size_t queue = summary.find("queue at the end: ");
        ASSERT_NE(queue, std::string::npos) << summary;
        summary.erase(queue, summary.find('\n', queue) + 1 - queue);
        EXPECT_EQ(summary.substr(0, summary.find("message pump")),
                  "the program ended at 09:00:02 (2.000 s) with exit status 0\n"
                  "call stack: empty\n"
                  "Function1Busy: false\n"
                  "Function2Busy: false\n");
        EXPECT_NE(summary.find("termination request: taken; the main loop ended\n"),
                  std::string::npos)
            << summary;
    }
}

TEST_F(ScenarioTool, AfterTimerOnTheStandstillIsHeldByTheRunThatTookTheFlagSince)
{
    // "Timer ON" at 3.5 s clears the flags under the first standstill; the waiting Function1
    // (Timer2) goes on, and with CheckBox1 still on a new standstill forms above the runs
    // that took the flag before. The last run to take Function1Busy is Timer2's, above them.
    write("again.scenario", "check CheckBox1\n"
                            "click \"Timer ON\"\n"
                            "at 3500ms\n"
                            "click \"Timer ON\"\n"
                            "end 20s\n");
    const Result result = run("--stack again.scenario");
    ASSERT_EQ(result.status, 0) << result.err;
    const std::size_t timerOn = result.out.find("Test Started", 1);
    const std::size_t taken = result.out.rfind("start using Function1...");
    ASSERT_NE(timerOn, std::string::npos) << result.out;
    ASSERT_NE(taken, std::string::npos) << result.out;
    ASSERT_GT(taken, timerOn);
    EXPECT_EQ(result.out.substr(taken - 7, 7), "Timer2 ") << result.out;
    EXPECT_NE(result.out.find("\nstandstill: Function1 (Timer1) has waited since 4.000 s for "
                              "Function1Busy, held by Function1 (Timer2) below it\n"),
              std::string::npos)
        << result.out;
}

TEST_F(ScenarioTool, ARequestToEndInAStandstillTakesEffectOnlyOnceTheTimersStayOff)
{
    // "Application->Terminate()" at 4 s, in the standstill, CheckBox1 on. "Timer ON" alone
    // clears the flags but switches the timers on again, so a new standstill forms while the
    // stack unwinds; "Timer OFF" at once after it lets every run return.
    struct Case {
        const char* name;
        const char* afterTimerOn;
        const char* summaryBegins;
    };
    for (const Case& c : {
             Case{"Timer ON alone", "",
                  "stopped at the end, 09:02:00 (120.000 s); the program had not ended"},
             Case{"Timer ON, then Timer OFF", "click \"Timer OFF\"\n",
                  "the program ended at 09:00:07"},
         }) {
        SCOPED_TRACE(c.name);
        write("terminate.scenario", std::string("check CheckBox1\n"
                                                "click \"Timer ON\"\n"
                                                "at 4s\n"
                                                "click \"Application->Terminate()\"\n"
                                                "at 6s\n"
                                                "click \"Timer ON\"\n") +
                                        c.afterTimerOn + "end 2min\n");
        const Result result = run("--stack terminate.scenario");
        ASSERT_EQ(result.status, 0) << result.err;
        const std::string summary = result.out.substr(result.out.find("\n--\n") + 4);
        EXPECT_EQ(summary.substr(0, std::string(c.summaryBegins).size()), c.summaryBegins)
            << summary;
    }
}

TEST_F(ScenarioTool, TimerOnFreesARunWaitingForFunction2)
{
    // At 6 s a second Timer2 run stacks on top of the standstill and waits for Function2Busy,
    // held by the first Timer2 run below. Only "Timer ON" clearing that flag lets it go on; a
    // run that waits for good is parked at the end time instead of hanging the test.
    write("function2.scenario", "check CheckBox1\n"
                                "click \"Timer ON\"\n"
                                "at 6500ms\n"
                                "click \"Timer OFF\"\n"
                                "at 8s\n"
                                "uncheck CheckBox1\n"
                                "click \"Timer ON\"\n"
                                "at 8500ms\n"
                                "click \"Timer OFF\"\n"
                                "end 20s\n");
    const Result result = run("function2.scenario");
    ASSERT_EQ(result.status, 0) << result.err;
    const std::size_t waits = result.out.find("09:00:06 Timer2 try to use Function2...");
    const std::size_t timerOn = result.out.find("09:00:08 Test Started");
    ASSERT_NE(waits, std::string::npos) << result.out;
    ASSERT_NE(timerOn, std::string::npos) << result.out;
    EXPECT_LT(waits, timerOn);
    EXPECT_NE(result.out.find("09:00:08 Timer2 start using Function2...", timerOn),
              std::string::npos)
        << result.out;
}

TEST_F(ScenarioTool, SaveLogWritesTheLogIntoTheChosenDirectory)
{
    fs::create_directories(dir / "logs");
    write("save.scenario", "log-directory logs\n"
                           "click \"Timer ON\"\n"
                           "at 1500ms\n"
                           "click SaveLog\n"
                           "end 2s\n");
    const Result result = run("save.scenario");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(readFile(dir / "logs" / "20261215_090001.log"),
              "09:00:00 Test Started ------------ Timer ON\r\n"
              "09:00:01 Timer1 Entered\r\n"
              "09:00:01 Timer1 try to use Function1...\r\n"
              "09:00:01 Timer1 start using Function1...\r\n"
              "09:00:01 Timer1 finished Function1...\r\n");
}

// A handler bar for each handler that writes a line, a routine bar for each run.
int barsInLog(const std::string& log)
{
    int bars = 0;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        for (const char* opening : {" Entered", " try to use Function", "Test Started",
                                    "Test Finished", "Close()", "Application->Terminate()"})
            bars += line.find(opening) != std::string::npos;
    }
    return bars;
}

TEST_F(ScenarioTool, PictureAndTraceHoldOneBarAndOneSpanPerHandlerAndRun)
{
    // A standstill, a termination request during it, its break, a failed allocation after.
    write("mixed.scenario", "memory 256MiB\n"
                            "check CheckBox1\n"
                            "click \"Timer ON\"\n"
                            "at 4s\n"
                            "click \"Application->Terminate()\"\n"
                            "at 5500ms\n"
                            "uncheck CheckBox1\n"
                            "click \"Timer ON\"\n"
                            "end 20s\n");
    const Result plain = run("mixed.scenario");
    ASSERT_EQ(plain.status, 0) << plain.err;
    const Result result = run("--svg mixed.svg --trace mixed.json mixed.scenario");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, plain.out);
    const int bars = barsInLog(plain.out);
    ASSERT_GT(bars, 20);

    const std::string svg = readFile(dir / "mixed.svg");
    int svgBars = 0;
    for (std::size_t at = svg.find("<g class=\"bar\">"); at != std::string::npos;
         at = svg.find("<g class=\"bar\">", at + 1))
        ++svgBars;
    EXPECT_EQ(svgBars, bars);
    EXPECT_NE(svg.find("error box"), std::string::npos);
    const std::string render = "rsvg-convert '" + (dir / "mixed.svg").string() + "' -o '" +
                               (dir / "mixed.png").string() + "'";
    ASSERT_EQ(std::system(render.c_str()), 0);
    EXPECT_GT(fs::file_size(dir / "mixed.png"), 10'000u);

    const nlohmann::json trace = nlohmann::json::parse(readFile(dir / "mixed.json"));
    ASSERT_TRUE(trace.is_array());
    int spans = 0;
    int logLines = 0;
    std::vector<std::pair<double, double>> open; // begin and end of the enclosing spans
    for (const nlohmann::json& event : trace) {
        SCOPED_TRACE(event.dump());
        ASSERT_TRUE(event["name"].is_string());
        ASSERT_EQ(event["pid"], 1);
        const std::string phase = event["ph"];
        // The queue's length is a counter of the process, on no thread.
        if (phase == "C") {
            ASSERT_EQ(event["name"], "queue");
            ASSERT_GE(event["args"]["waiting"].get<int>(), 0);
            continue;
        }
        ASSERT_EQ(event["tid"], 1);
        if (phase == "M")
            continue;
        ASSERT_TRUE(event["ts"].is_number());
        const double begin = event["ts"];
        if (phase == "i") {
            logLines += event["cat"] == "log";
            continue;
        }
        ASSERT_EQ(phase, "X");
        ASSERT_TRUE(event["dur"].is_number());
        const double end = begin + event["dur"].get<double>();
        ASSERT_GE(end, begin);
        // Complete events come in order of their beginning, each inside the last open one.
        while (!open.empty() && open.back().second <= begin)
            open.pop_back();
        if (!open.empty()) {
            ASSERT_GE(begin, open.back().first);
            ASSERT_LE(end, open.back().second);
        }
        open.push_back({begin, end});
        const std::string category = event["cat"];
        spans += category == "handler" || category == "routine";
    }
    EXPECT_EQ(spans, bars);
    EXPECT_EQ(logLines, std::count(plain.out.begin(), plain.out.end(), '\n'));
}

// One item of the picture's queue lane: its title and where its bar runs.
struct LaneBar {
    std::string title;
    double y;
    double left;
    double right;
};

double attribute(const std::string& element, const std::string& name)
{
    const std::size_t at = element.find(" " + name + "=\"");
    return at == std::string::npos ? -1 : std::stod(element.substr(at + name.size() + 3));
}

std::vector<LaneBar> laneOf(const std::string& svg)
{
    std::vector<LaneBar> lane;
    const std::string opening = "<g class=\"queue\"><title>";
    for (std::size_t at = svg.find(opening); at != std::string::npos;
         at = svg.find(opening, at + 1)) {
        const std::size_t title = at + opening.size();
        const std::string group = svg.substr(title, svg.find("</g>", title) - title);
        LaneBar bar{group.substr(0, group.find("</title>")), -1, 1e9, -1};
        for (std::size_t rect = group.find("<rect"); rect != std::string::npos;
             rect = group.find("<rect", rect + 1)) {
            const std::string element = group.substr(rect, group.find('>', rect) - rect);
            bar.y = attribute(element, "y");
            bar.left = std::min(bar.left, attribute(element, "x"));
            bar.right = std::max(bar.right, attribute(element, "x") + attribute(element, "width"));
        }
        lane.push_back(bar);
    }
    return lane;
}

TEST_F(ScenarioTool, TheQueueLaneShowsWhatWaitedWithoutOverlapsAndLeavesOutWhatWasTakenAtOnce)
{
    struct Case {
        const char* name;
        const char* scenario;
        std::vector<std::string> shown;   // whole titles
        std::vector<std::string> leftOut; // beginnings of titles
        const char* stackPart;            // a part of the --stack output
    };
    const Case cases[] = {
        {"clicks made during a computation",
         "click \"Timer ON\"\n"
         "at 1100ms\n"
         "click \"Application->Terminate()\"\n"
         "click \"Close()\"\n"
         "end 5s\n",
         {"Application-&gt;Terminate() click, 1.100 s to 1.200 s, posted at 1.200 s, taken",
          "Close() click, 1.100 s to 1.200 s, posted at 1.200 s, taken",
          // Taken the moment it was posted, yet shown: one per action.
          "quit request, 1.200 s to 1.200 s, taken",
          "Timer3 tick, due 1.100 s to 1.200 s, still waiting at the end"},
         // The heartbeat's ticks before the computation and Timer1's first were taken at once.
         {"Timer3 tick, due 0.", "Timer3 tick, due 1.000 s", "Timer1 tick"},
         "09:00:01 Application->Terminate()\n"
         "~ queue: Close() click; Timer3 tick, due 0.100 s ago\n"
         "~ queue: Close() click; quit request; Timer3 tick, due 0.100 s ago\n"
         "09:00:01 Close()\n"
         "~ queue: quit request; Timer3 tick, due 0.100 s ago\n"
         "~ queue: Timer3 tick, due 0.100 s ago\n"
         "--\n"
         "the program ended at 09:00:01 (1.200 s)"},
        {"ticks due during a computation",
         "computation 2500ms\n"
         "click \"Timer ON\"\n"
         "end 4500ms\n",
         {"Timer3 tick, due 1.100 s to 3.500 s, taken",
          "Timer1 tick, due 2.000 s to 3.500 s, taken",
          "Timer2 tick, due 3.000 s to 4.500 s, still waiting at the end",
          "Timer1 tick, due 4.000 s to 4.500 s, still waiting at the end"},
         {"Timer1 tick, due 1.000 s", "Timer1 tick, due 3.000 s", "Timer3 tick, due 1.000 s"},
         "  09:00:03 Timer1 finished Function1...\n"
         "  ~ queue: Timer3 tick, due 2.400 s ago; Timer1 tick, due 1.500 s ago; Timer2 tick, "
         "due 0.500 s ago\n"
         "09:00:03 Timer1 Entered\n"
         "~ queue: Timer2 tick, due 0.500 s ago\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write("queue.scenario", c.scenario);
        const Result result = run("--stack --svg queue.svg queue.scenario");
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.out.find(c.stackPart), std::string::npos) << result.out;
        const std::string svg = readFile(dir / "queue.svg");
        const std::vector<LaneBar> lane = laneOf(svg);
        for (const std::string& title : c.shown) {
            EXPECT_EQ(std::count_if(lane.begin(), lane.end(),
                                    [&](const LaneBar& bar) { return bar.title == title; }),
                      1)
                << title << "\n"
                << svg;
        }
        for (const std::string& beginning : c.leftOut) {
            for (const LaneBar& bar : lane)
                EXPECT_NE(bar.title.rfind(beginning, 0), 0u) << bar.title;
        }
        // Items in one sub-row follow one another; none covers another.
        std::vector<LaneBar> byRow = lane;
        std::sort(byRow.begin(), byRow.end(), [](const LaneBar& a, const LaneBar& b) {
            return a.y != b.y ? a.y < b.y : a.left < b.left;
        });
        for (std::size_t i = 0; i < byRow.size(); ++i) {
            EXPECT_GT(byRow[i].right, byRow[i].left) << byRow[i].title;
            if (i > 0 && byRow[i].y == byRow[i - 1].y) {
                EXPECT_GE(byRow[i].left, byRow[i - 1].right)
                    << byRow[i - 1].title << " / " << byRow[i].title;
            }
        }
    }
}

TEST_F(ScenarioTool, TheTraceTellsEachQueueItemAndTheLengthOfTheLoopsQueue)
{
    // "Timer OFF" clicked while Timer1's run computes without pumping: the click waits until
    // the run ends, and taking it disarms the timers, which drops their due ticks.
    write("drop.scenario", "computation 2500ms\n"
                           "click \"Timer ON\"\n"
                           "at 1500ms\n"
                           "click \"Timer OFF\"\n"
                           "end 4s\n");
    const Result result = run("--trace drop.json drop.scenario");
    ASSERT_EQ(result.status, 0) << result.err;
    const nlohmann::json trace = nlohmann::json::parse(readFile(dir / "drop.json"));
    struct Item {
        std::string began;
        double beganAt = -1;
        std::string ended;
        double endedAt = -1;
        nlohmann::json beganArgs;
        nlohmann::json endedArgs;
    };
    std::map<int, Item> items;
    std::vector<std::pair<double, int>> lengths;
    for (const nlohmann::json& event : trace) {
        SCOPED_TRACE(event.dump());
        if (event["ph"] == "C") {
            lengths.emplace_back(event["ts"].get<double>(), event["args"]["waiting"].get<int>());
            continue;
        }
        if (event.value("cat", "") != "queue")
            continue;
        const std::string name = event["name"];
        Item& item = items[event["args"]["item"].get<int>()];
        const std::string kind = name.substr(0, name.find(": "));
        if (kind == "posted" || kind == "due") {
            EXPECT_EQ(item.beganAt, -1);
            item.began = name;
            item.beganAt = event["ts"];
            item.beganArgs = event["args"];
        } else if (kind == "taken" || kind == "dropped") {
            EXPECT_EQ(item.endedAt, -1);
            item.ended = name;
            item.endedAt = event["ts"];
            item.endedArgs = event["args"];
        } else {
            ADD_FAILURE() << "not a queue event";
        }
    }
    for (const auto& [number, item] : items) {
        SCOPED_TRACE(item.began);
        EXPECT_GE(item.beganAt, 0);
        EXPECT_GE(item.endedAt, item.beganAt);
    }
    // The item that ended as `ended` says.
    const auto find = [&](const std::string& ended) {
        const auto found = std::find_if(items.begin(), items.end(), [&](const auto& entry) {
            return entry.second.ended == ended;
        });
        return found == items.end() ? Item{} : found->second;
    };
    const Item click = find("taken: Timer OFF click");
    EXPECT_EQ(click.began, "posted: Timer OFF click");
    EXPECT_EQ(click.beganAt, 3'500'000); // collected when the run ended
    EXPECT_EQ(click.beganArgs["made at"], 1'500'000);
    EXPECT_EQ(click.endedArgs["waited (ms)"], 2000.0); // from when it was made
    const Item tick = find("dropped: Timer1 tick");
    EXPECT_EQ(tick.began, "due: Timer1 tick");
    EXPECT_EQ(tick.beganAt, 2'000'000);
    EXPECT_EQ(tick.endedAt, 3'500'000);
    EXPECT_EQ(find("dropped: Timer2 tick").beganAt, 3'000'000);
    // The loop's queue held the three due ticks during the run, and the click only from when
    // it was collected.
    int before = -1;
    int most = 0;
    for (const auto& [at, waiting] : lengths) {
        if (at < 3'500'000)
            before = waiting;
        most = std::max(most, waiting);
    }
    EXPECT_EQ(before, 3);
    EXPECT_EQ(most, 4);
    EXPECT_EQ(lengths.back().second, 0);
}

} // namespace
