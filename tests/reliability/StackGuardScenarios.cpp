// The end of the stack: a standstill on a small stack goes on for hours of virtual time.
// Once less than the reserve is left, ticks are held and reported once, input still works,
// and when "Timer ON" has unwound the runs, ticks resume and the program ends normally.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ScenarioFixture.h"
#include "SmallStackThread.h"

namespace fs = std::filesystem;

namespace {

int count(const std::vector<ScenarioFixture::Line>& lines, const std::string& text)
{
    int n = 0;
    for (const ScenarioFixture::Line& line : lines)
        n += line.text == text ? 1 : 0;
    return n;
}

std::string contentOf(const TStrings& items)
{
    std::string text;
    for (int i = 0; i < items.Count(); i++)
        text += std::string(items[i]) + "\r\n";
    return text;
}

TEST(StackGuard, HoursOfStandstillOnASmallStackEndWithOneReportAndANormalExit)
{
    const fs::path previous = fs::current_path();
    std::string pattern = (fs::temp_directory_path() / "vantrel-stack-XXXXXX").string();
    const fs::path directory = ::mkdtemp(pattern.data());
    fs::current_path(directory);

    // Room for a few dozen nested runs above the reserve.
    runOnStackOf(StackGuard::Reserve + (32u << 10), [] {
        ScenarioFixture s;
        // Short computations and wait passes: the standstill comes at the third second, when
        // Timer2's tick is dispatched in a pump call of Timer1's run, and each tick after it
        // stacks one more waiting run.
        s.run.computation = 128ms;
        s.run.waitPass = 20ms;
        s.backend.limit = std::chrono::hours(4);
        s.backend.toggle(0ms, Form1->CheckBox1, true);
        s.backend.toggle(0ms, Form1->CheckBox2, true);
        s.backend.click(0ms, Form1->Button1);

        struct Moment {
            std::string heartbeat;
            int lines = 0;
            int boxes = 0;
        };
        Moment oneHour, threeHours, resumed, later;
        const auto take = [&s](Moment& moment) {
            return [&s, &moment] {
                moment = {Form1->Label1->Caption, Form1->ListBox1->Items->Count(),
                          static_cast<int>(s.backend.errorBoxes.size())};
            };
        };
        std::string savedName;
        std::string logWhenSaved;
        s.backend.at(1h, take(oneHour));
        s.backend.at(3h, take(threeHours));
        s.backend.click(3h, Form1->Button5); // SaveLog, handled at the top of the standstill
        s.backend.at(3h + 1ms, [&] {
            savedName = FormatDateTime("YYYYMMDD_HHNNSS", Now()) + ".log";
            logWhenSaved = contentOf(*Form1->ListBox1->Items);
        });
        s.backend.toggle(3h + 2ms, Form1->CheckBox1, false); // resumed runs do not nest again
        s.backend.click(3h + 3ms, Form1->Button1);           // Timer ON breaks the standstill
        s.backend.click(3h + 5s, Form1->Button2);            // Timer OFF: no more computations
        s.backend.at(3h + 30s, take(resumed));
        s.backend.at(3h + 60s, take(later));
        s.backend.click(3h + 61s, Form1->Button3); // Close()

        s.application.Run();

        EXPECT_TRUE(s.application.Terminated);
        // The stack ran low long before the first hour was over: no tick since, one report.
        ASSERT_EQ(s.backend.errorBoxes.size(), 1u);
        EXPECT_EQ(s.backend.errorBoxes[0].caption, "Vantrel Problem");
        EXPECT_EQ(s.backend.errorBoxes[0].text, TApplication::StackLowMessage);
        EXPECT_EQ(oneHour.boxes, 1);
        EXPECT_EQ(threeHours.heartbeat, oneHour.heartbeat);
        EXPECT_EQ(threeHours.lines, oneHour.lines);
        const int entered = count(s.lines, "Timer1 Entered") + count(s.lines, "Timer2 Entered");
        EXPECT_GE(entered, 10) << "the standstill nested too little to test the guard";
        // SaveLog below the reserve saved the whole log.
        std::ifstream saved(savedName, std::ios::binary);
        std::stringstream content;
        content << saved.rdbuf();
        EXPECT_EQ(content.str(), logWhenSaved) << savedName;
        // Timer ON was handled below the reserve, the runs unwound and ticks came back.
        EXPECT_EQ(count(s.lines, "Test Started ------------ Timer ON"), 2);
        EXPECT_EQ(StrToIntDef(later.heartbeat, 0) - StrToIntDef(resumed.heartbeat, 0), 300);
        EXPECT_EQ(count(s.lines, "Close()"), 1);
        EXPECT_EQ(s.lines.back().text, "Close()");
        EXPECT_EQ(s.backend.errorBoxes.size(), 1u);
    });

    fs::current_path(previous);
    fs::remove_all(directory);
}

} // namespace
