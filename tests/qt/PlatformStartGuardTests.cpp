// While Qt starts, its messages and what libraries write to stderr are held back and passed on
// once it is up; a fatal message instead ends the process with the one line that names the
// cause, found by probing the display, or else given by Qt's warning before it.
#include <gtest/gtest.h>

#include <QtGlobal>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "QtFixture.h"
#include "desktop/WindowSystemStart.h"

namespace {

// Sends stderr to a scratch file for as long as it lives.
class StderrToFile {
public:
    StderrToFile() : file_(std::tmpfile()), saved_(::dup(STDERR_FILENO))
    {
        std::fflush(stderr);
        ::dup2(::fileno(file_), STDERR_FILENO);
    }
    ~StderrToFile()
    {
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        std::fclose(file_);
    }
    std::string text()
    {
        std::fflush(stderr);
        struct stat status {};
        ::fstat(::fileno(file_), &status);
        std::string content(static_cast<std::size_t>(status.st_size), '\0');
        ::pread(::fileno(file_), content.data(), content.size(), 0);
        return content;
    }

private:
    std::FILE* file_;
    int saved_;
};

void writeToStderr(const char* text)
{
    ASSERT_EQ(::write(STDERR_FILENO, text, std::char_traits<char>::length(text)),
              static_cast<ssize_t>(std::char_traits<char>::length(text)));
}

TEST(PlatformStartGuard, HoldsWhatIsWrittenWhileQtStartsAndPassesItOnAtTheEnd)
{
    qtApplication();
    StderrToFile stderrFile;
    PlatformStartGuard guard;
    writeToStderr("written by a library\n");
    qWarning("warned by Qt");
    EXPECT_EQ(stderrFile.text(), "");
    guard.end();
    const std::string passedOn = stderrFile.text();
    const auto library = passedOn.find("written by a library\n");
    EXPECT_NE(library, std::string::npos) << passedOn;
    EXPECT_NE(passedOn.find("warned by Qt", library), std::string::npos) << passedOn;
}

TEST(PlatformStartGuard, AFatalMessageEndsTheStartWithOneLineNamingTheCause)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        const char* platform;
        const char* expected; // the whole of stderr
    };
    const Case cases[] = {
        {"the display probed", "xcb", "^Vantrel: cannot open a display: DISPLAY is not set\n$"},
        {"no probe for the platform: Qt's warning", "offscreen",
         "^Vantrel: the window system failed to start: the cause Qt warned of\n$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                qputenv("QT_QPA_PLATFORM", c.platform);
                qunsetenv("DISPLAY");
                qunsetenv("WAYLAND_DISPLAY");
                PlatformStartGuard guard;
                writeToStderr("written by a library while failing\n");
                qWarning("the cause Qt warned of");
                qFatal("Qt's generic fatal message");
            },
            ::testing::ExitedWithCode(1), c.expected);
    }
}

} // namespace
