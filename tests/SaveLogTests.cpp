// "SaveLog": the log file's name, place and bytes, replacing an earlier file, and every way
// a save can fail, each with its exception and the log left as it was.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <numeric>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "HeadlessFixture.h"
#include "ScratchDirectory.h"
#include "app/Now.h"
#include "program/VantrelUnit.h"
#include "text/SysUtils.h"

namespace fs = std::filesystem;

namespace {

#if defined(__SANITIZE_ADDRESS__)
// Saves the form's list box to a file through Button5's handler and compares the bytes on disk
// with the lines held in memory. The fixture puts the form on the headless application in a
// scratch current directory, so the relative file name lands there. Tests append stamped lines,
// save, then read the file back. Saves that need dropped rights or a resource limit run in a
// forked child, which sends its outcome back as text through a pipe, while the parent checks that
// text and the files left behind.
constexpr bool UnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool UnderAddressSanitizer = true;
#else
constexpr bool UnderAddressSanitizer = false;
#endif
#else
constexpr bool UnderAddressSanitizer = false;
#endif

// Gives an empty string for a file that cannot be opened, so an empty result alone does not prove
// that the file exists. Binary mode keeps CR LF as two bytes.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// the caller goes on. Earlier content is truncated.
void writeFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// What `action` raised, as "class: message".
std::string outcome(const std::function<void()>& action)
{
    // Handlers are tried from the top, so the general Exception has to stay last: placed first, it
    // would also take the classes derived from it and the text would lose the specific name.
    try {
        action();
        return "no exception";
    } catch (const EFCreateError& e) {
        return "EFCreateError: " + e.Message;
    } catch (const EWriteError& e) {
        return "EWriteError: " + e.Message;
    } catch (const EOutOfResources& e) {
        return "EOutOfResources: " + e.Message;
    } catch (const Exception& e) {
        return "Exception: " + e.Message;
    }
}

// Runs `action` in a forked child and returns the text it produced. `unprivileged` drops
// root's rights first, since root writes through file modes; the alarm turns a save that
// would block for ever into a failure.
std::string inChild(bool unprivileged, const std::function<std::string()>& action)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return "cannot create a pipe";
    // Empties the stdio buffers before the fork; otherwise the child would inherit pending output
    // and could print it a second time.
    std::fflush(nullptr);
    // The child works on a copy of the process: the rights it drops, the limits it sets and the
    // lines it adds to the log do not reach the parent. Only the text in the pipe does.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        ::alarm(10);
        std::string result;
        // Groups go first and the user last, because after setuid the process no longer has the
        // right to change its groups. A run that is not root skips the calls and goes straight to
        // `action`.
        if (unprivileged && ::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            result = "cannot drop root's rights";
        else
            result = action();
        // The text goes out before _exit, which runs no destructors or exit handlers, so the child
        // does not clean up the scratch directory the parent is still using.
        const ssize_t written = ::write(pipeEnds[1], result.data(), result.size());
        ::_exit(written == static_cast<ssize_t>(result.size()) ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    std::string result;
    char buffer[256];
    // Reads until end of file, which comes only once no write end is open; that is why the parent
    // has closed its own copy by now. Reading before waitpid also keeps a child with much text
    // from blocking on a full pipe.
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child stopped by the alarm has written nothing, so the result is just this suffix and
    // cannot equal an expected message.
    if (WIFSIGNALED(status))
        result += " (child ended by signal " + std::to_string(WTERMSIG(status)) + ")";
    return result;
}

// Gives each test a fresh form and its own current directory, and holds the one global format
// setting that the expected stamps depend on.
class SaveLog : public HeadlessFixture {
protected:
    // The initializer copies the global separator before the body overwrites it; the destructor
    // puts that copy back, so tests outside this fixture see the setting they had.
    SaveLog() : savedSeparator_(FormatSettings.TimeSeparator)
    {
        // FormatDateTime replaces the ':' in "HH:NN:SS" with this setting. Tests compare with
        // literal stamps such as "09:00:00", which another separator would break.
        FormatSettings.TimeSeparator = ":";
        application.Title = "Vantrel Problem";
        application.CreateForm(Form1);
    }

    ~SaveLog() override
    {
        FormatSettings.TimeSeparator = savedSeparator_;
        Form1 = nullptr; // the application destroys the form
    }

    TStrings& log() { return *Form1->ListBox1->Items; }

    // Returns copies, so a list taken before a save can be compared with the log after it.
    std::vector<AnsiString> lines()
    {
        std::vector<AnsiString> all;
        for (int i = 0; i < log().Count(); ++i)
            all.emplace_back(log()[i]);
        return all;
    }

    // Stamps the line from the application's clock. Before a test advances that clock, "Timer1
    // Entered" becomes "09:00:00 Timer1 Entered".
    void addLine(const AnsiString& message)
    {
        log().Add(FormatDateTime("HH:NN:SS ", Now()) + message);
    }

    // What the log file must hold: every line followed by CR LF.
    std::string expectedBytes()
    {
        std::string bytes;
        for (const AnsiString& line : lines())
            bytes += line + "\r\n";
        return bytes;
    }

    // Directory iteration has no fixed order, so the result can be compared directly only while a
    // single entry is expected, as the tests here do.
    std::vector<fs::path> filesHere()
    {
        std::vector<fs::path> names;
        for (const fs::directory_entry& entry : fs::directory_iterator("."))
            names.push_back(entry.path().filename());
        return names;
    }

    // The name for the start of the headless clock: 2026-12-15 09:00:00.
    const std::string fileName = "20261215_090000.log";

private:
    AnsiString savedSeparator_;
    const ScratchDirectory here_{"savelog"}; // the current directory, where saves go
};

TEST_F(SaveLog, TheFileHoldsEveryLineFollowedByCrLfAndNothingElse)
{
    struct Case {
        const char* name;
        int lines;
    };
    const Case cases[] = {
        {"empty log", 0},
        {"one line", 1},
        {"three lines", 3},
        {"a log that fills more than one storage block", 40000},
    };
    // Carries over from case to case: the log grows from 0 to 1, 3 and 40000 lines, and each save
    // has to replace the file of the case before.
    int added = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (; added < c.lines; ++added)
            addLine(added % 3 == 2 ? "Timer1 try to use Function1..." : "Timer1 Entered");

        Form1->Button5Click(nullptr);

        // For the empty log this is the check that a file was made at all, since readFile gives
        // the same empty string for a missing one.
        EXPECT_EQ(filesHere(), std::vector<fs::path>{fileName});
        const std::string bytes = readFile(fileName);
        EXPECT_EQ(bytes, expectedBytes());
        const std::vector<AnsiString> all = lines();
        // Works out the size without expectedBytes. Three lines make 25 + 25 + 41 = 91 bytes: a
        // 9-character stamp, 14 or 30 characters of text, and 2 for CR LF. The size_t start value
        // keeps the sum in that type.
        const std::size_t size = std::accumulate(
            all.begin(), all.end(), std::size_t{0},
            [](std::size_t sum, const AnsiString& line) { return sum + line.size() + 2; });
        EXPECT_EQ(bytes.size(), size);
        std::size_t pairs = 0;
        // Resumes two bytes past each match, so a pair is counted once. A doubled or missing line
        // end would change the count.
        for (std::size_t at = bytes.find("\r\n"); at != std::string::npos;
             at = bytes.find("\r\n", at + 2))
            ++pairs;
        EXPECT_EQ(pairs, static_cast<std::size_t>(c.lines));
        // back() must not be called on the empty vector of the first case.
        if (c.lines > 0) {
            EXPECT_TRUE(bytes.ends_with(all.back() + "\r\n"));
        }
        EXPECT_EQ(log().Count(), c.lines) << "saving adds no line";
    }
}

TEST_F(SaveLog, TheBytesOfTheLinesAreWrittenAsTheyAre)
{
    // Bytes above 0x7F would change if the save converted the text: as UTF-8, \xE9 alone would
    // become two bytes.
    const AnsiString eightBit = "09:00:00 caf\xE9 \x80\xFF";
    log().Add(eightBit);
    Form1->Button5Click(nullptr);
    EXPECT_EQ(readFile(fileName), eightBit + "\r\n");
}

TEST_F(SaveLog, ALineLongerThanAStorageBlockIsWrittenWholeBetweenItsNeighbours)
{
    addLine("Timer1 Entered");
    // One line of 3,145,728 characters, added without a stamp. The short lines around it show
    // whether its start or end ran into a neighbour.
    log().Add(std::string(3u << 20, 'x'));
    addLine("Timer1 finished Function1...");
    Form1->Button5Click(nullptr);
    EXPECT_EQ(readFile(fileName), expectedBytes());
}

TEST_F(SaveLog, AnExistingFileIsReplacedAndItsLongerContentDiscarded)
{
    // The old file has 100,002 bytes and the new content 25, so a save that overwrote without
    // truncating would leave a tail of x.
    writeFile(fileName, std::string(100'000, 'x') + "\r\n");
    addLine("Timer1 Entered");
    Form1->Button5Click(nullptr);
    EXPECT_EQ(readFile(fileName), expectedBytes());
}

TEST_F(SaveLog, TwoSavesInOneSecondShareTheNameAndTheSecondHoldsAllTheFirstHeldAndMore)
{
    // Sends the click through the message queue and lets ProcessMessages deliver it, instead of
    // calling the handler directly as the simpler tests do.
    const auto clickSaveLog = [&] {
        application.queue().post({MessageKind::Click, Form1->Button5});
        application.ProcessMessages();
    };
    addLine("Test Started ------------ Timer ON");
    clickSaveLog();
    const std::string first = readFile(fileName);

    backend.virtualClock().advance(400ms);
    addLine("Timer1 Entered");
    addLine("Timer1 try to use Function1...");
    backend.virtualClock().advance(599ms); // 09:00:00.999: still the same second
    clickSaveLog();
    const std::string second = readFile(fileName);

    EXPECT_EQ(filesHere(), std::vector<fs::path>{fileName});
    // The second file must begin with the whole first one: lines are only appended to the log, and
    // a save writes it from the top.
    EXPECT_TRUE(second.starts_with(first));
    EXPECT_EQ(second, expectedBytes());
    EXPECT_EQ(log().Count(), 3);

    clickSaveLog(); // nothing appended in between: the same content again
    EXPECT_EQ(readFile(fileName), second);

    backend.virtualClock().advance(1ms); // the next second: a new file, the old one stays
    clickSaveLog();
    EXPECT_EQ(readFile("20261215_090001.log"), second);
    EXPECT_EQ(readFile(fileName), second);
}

TEST_F(SaveLog, AFailedSaveRaisesItsErrorAndLeavesTheLogAsItWas)
{
    // One way to fail. `prepare` and `verify` run in the parent with its full rights, `restrict`
    // and the save in the child. A null function means there is nothing to do at that step.
    struct Case {
        const char* name;
        std::function<void(const std::string& file)> prepare; // in the case's directory
        // Set for the two cases that rely on file modes.
        bool unprivileged;
        std::function<void()> restrict; // in the child, before saving
        const char* target;             // null: the name Button5Click makes
        std::string expected;
        std::function<void(const std::string& file)> verify; // in the case's directory
    };
    const std::string cannotCreate = "EFCreateError: Cannot create file " + fileName;
    const std::string writeError = "EWriteError: Stream write error";
    const Case cases[] = {
        {"directory without write permission",
         [](const std::string&) { fs::permissions(".", fs::perms(0555)); }, true, nullptr, nullptr,
         cannotCreate, [](const std::string& file) { EXPECT_FALSE(fs::exists(file)); }},
        {"a directory of that name", [](const std::string& file) { fs::create_directory(file); },
         false, nullptr, nullptr, cannotCreate,
         [](const std::string& file) {
             EXPECT_TRUE(fs::is_directory(file));
             EXPECT_TRUE(fs::is_empty(file));
         }},
        {"a read-only file",
         [](const std::string& file) {
             writeFile(file, "kept\r\n");
             fs::permissions(file, fs::perms(0444));
         },
         true, nullptr, nullptr, cannotCreate,
         [](const std::string& file) { EXPECT_EQ(readFile(file), "kept\r\n"); }},
        {"a symbolic link to a file",
         [](const std::string& file) {
             writeFile("target", "untouched");
             fs::create_symlink("target", file);
         },
         false, nullptr, nullptr, cannotCreate,
         [](const std::string& file) {
             EXPECT_TRUE(fs::is_symlink(file));
             EXPECT_EQ(readFile("target"), "untouched");
         }},
        {"a symbolic link to nothing",
         [](const std::string& file) { fs::create_symlink("missing", file); }, false, nullptr,
         nullptr, cannotCreate,
         [](const std::string& file) {
             EXPECT_TRUE(fs::is_symlink(file));
             EXPECT_FALSE(fs::exists(fs::symlink_status("missing")));
         }},
        {"a named pipe nobody reads",
         [](const std::string& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0666), 0); }, false,
         nullptr, nullptr, cannotCreate, nullptr},
        {"a full device", nullptr, false, nullptr, "/dev/full", writeError, nullptr},
        {"a size limit that cuts the write short", nullptr, false,
         [] {
             // The default action of SIGXFSZ ends the process. Ignored, the write past the limit
             // fails with an error instead, which the save can turn into an exception.
             std::signal(SIGXFSZ, SIG_IGN);
             const rlimit limit{40, 40};
             ::setrlimit(RLIMIT_FSIZE, &limit);
         },
         nullptr, writeError, nullptr},
    };

    addLine("Test Started ------------ Timer ON");
    addLine("Timer1 Entered");
    addLine("Timer1 try to use Function1...");
    const std::vector<AnsiString> before = lines();
    // The three lines make 45 + 25 + 41 = 111 bytes, so the 40-byte limit falls inside the first
    // line. A log that fitted would save without error and the case would test nothing.
    ASSERT_GT(expectedBytes().size(), 40u);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's name is also its directory's name, which keeps leftovers apart and lets the
        // check after the loop find the cut file.
        const fs::path caseDirectory = c.name;
        fs::create_directory(caseDirectory);
        fs::current_path(caseDirectory);
        if (c.prepare)
            c.prepare(fileName);

        const std::string result = inChild(c.unprivileged, [&] {
            if (c.restrict)
                c.restrict();
            std::string what = outcome([&] {
                if (c.target != nullptr)
                    log().SaveToFile(c.target);
                else
                    Form1->Button5Click(nullptr);
            });
            // Compared in the child, because the save ran on the child's copy of the log; the
            // parent's copy could not show a change.
            if (lines() != before)
                what += " (the log changed)";
            return what;
        });

        EXPECT_EQ(result, c.expected);
        if (c.verify)
            c.verify(fileName);
        // Takes back the 0555 of the first case. Then the step up is needed because the next
        // case's directory is a relative path.
        fs::permissions(".", fs::perms(0755));
        fs::current_path("..");
    }

    // The write that the size limit cut short left what it had written.
    EXPECT_EQ(readFile("a size limit that cuts the write short/" + fileName),
              expectedBytes().substr(0, 40));
}

TEST_F(SaveLog, AFailedSaveThroughTheLoopShowsOneErrorBoxAndTheLoopGoesOn)
{
    fs::create_directory(fileName); // the name is taken
    backend.click(250ms, Form1->Button5);
    backend.click(500ms, Form1->Button3); // "Close()": logs its line and ends the program

    // Returns once Button3's click at 500 ms has ended the program, so reaching the checks shows
    // that the failed save at 250 ms did not stop the loop.
    application.Run();

    EXPECT_EQ(backend.errorBoxes,
              (std::vector<HeadlessBackend::ErrorBox>{
                  {"Vantrel Problem", "Cannot create file 20261215_090000.log"}}));
    // The failed save left no line of its own; the stamp still reads 09:00:00 because 500 ms lie
    // within the first second.
    EXPECT_EQ(lines(), std::vector<AnsiString>{"09:00:00 Close()"});
    EXPECT_EQ(now(), 500ms);
}

TEST_F(SaveLog, AListThatCannotTakeAnotherLineRaisesAndKeepsItsLines)
{
    // The list's own limit of INT_MAX lines is out of reach; running out of memory is not.
    if (UnderAddressSanitizer)
        GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
    // The address space limit cannot be raised again without privileges, so it is set in a child
    // and the test process keeps its memory.
    const std::string result = inChild(false, [&] {
        addLine("Timer1 Entered");
        std::ifstream statm("/proc/self/statm");
        unsigned long pages = 0;
        statm >> pages;
        // The first number in statm is the process's size in pages. The limit is that size plus 64
        // MiB, so lines of 1 MiB use up the room after some dozens, far below the loop's 10,000.
        const rlim_t bytes = pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (64u << 20);
        const rlimit limit{bytes, bytes};
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            return std::string("cannot limit the address space");
        const AnsiString big(1u << 20, 'x');
        int count = log().Count();
        for (int i = 0; i < 10'000; ++i) {
            std::string what = outcome([&] { log().Add(big); });
            if (what == "no exception") {
                ++count;
                continue;
            }
            // `count` holds the lines accepted so far, the stamped first one included. After the
            // failure the number, the first line and the last big one must be unchanged.
            if (log().Count() != count || log()[0] != "09:00:00 Timer1 Entered" ||
                log()[count - 1] != big)
                what += " (the log changed)";
            return what;
        }
        return std::string("never ran out of memory");
    });
    EXPECT_EQ(result, "EOutOfResources: Unable to insert a line");
}

} // namespace
