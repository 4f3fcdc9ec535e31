// The session bus is reached early only where Qt's AT-SPI bridge will ask for it: a
// connection nobody takes would cost a start for nothing, and where there is no bus, the
// start of a process to look for one. Where that look cannot find a bus, it is not made.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "desktop/EarlySessionBus.h"

namespace {

namespace fs = std::filesystem;

struct PlatformCase {
    const char* name;
    const char* platform;
    const char* atSpiBusAddress;
    bool asks;
};

TEST(EarlySessionBus, OnlyWhereTheAccessibilityBridgeAsksForTheBus)
{
    const PlatformCase cases[] = {
        {"Qt's default platform", "", "", true},
        {"X11", "xcb", "", true},
        {"Wayland", "wayland", "", true},
        {"Wayland with EGL", "wayland-egl", "", true},
        {"X11 with options", "xcb:nograb", "", true},
        {"a list, Wayland first", "wayland;xcb", "", true},
        {"a list, a platform without the bridge first", "offscreen;xcb", "", false},
        {"offscreen", "offscreen", "", false},
        {"minimal", "minimal", "", false},
        {"a name that only begins like one", "xcbx", "", false},
        {"the accessibility bus given", "xcb", "unix:path=/run/user/1000/at-spi/bus", false},
        {"the accessibility bus given, default platform", "", "unix:path=/tmp/bus", false},
    };
    for (const PlatformCase& c : cases)
        EXPECT_EQ(bridgeAsksForSessionBus(c.platform, c.atSpiBusAddress), c.asks) << c.name;
}

// Directories in which libdbus could look for dbus-launch and a user bus: with and without
// the launcher (and one where it cannot be run), with and without a bus.
class DbusLaunchSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "vantrel-dbus-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        ASSERT_FALSE(root_.empty());
        for (const char* dir :
             {"launcher", "not-runnable", "empty", "installed", "runtime-bus", "runtime-empty"})
            fs::create_directory(root_ / dir);
        for (const char* dir : {"launcher", "installed"})
            writeFile(root_ / dir / "dbus-launch", fs::perms::owner_all);
        writeFile(root_ / "not-runnable" / "dbus-launch", fs::perms::owner_read);
        writeFile(root_ / "runtime-bus" / "bus", fs::perms::owner_read);
    }

    void TearDown() override { fs::remove_all(root_); }

    std::string at(const char* dir) const { return (root_ / dir).string(); }

private:
    static void writeFile(const fs::path& file, fs::perms perms)
    {
        std::ofstream(file) << "#!/bin/sh\n";
        fs::permissions(file, perms);
    }

    fs::path root_;
};

TEST_F(DbusLaunchSearch, IsInVainOnlyWhereLibdbusWouldForkAndFindNoLauncher)
{
    const std::string launcher = at("launcher"), notRunnable = at("not-runnable"),
                      empty = at("empty"), runtimeBus = at("runtime-bus"),
                      runtimeEmpty = at("runtime-empty");
    const std::string emptyAndLauncher = empty + ":" + launcher;
    struct Case {
        const char* name;
        SessionBusEnvironment environment;
        std::string installedDir;
        bool inVain;
    };
    const Case cases[] = {
        {"no launcher anywhere", {nullptr, runtimeEmpty.c_str(), ":1", empty.c_str()}, empty, true},
        {"no runtime directory", {nullptr, nullptr, ":1", empty.c_str()}, empty, true},
        {"the launcher cannot be run", {nullptr, nullptr, ":1", notRunnable.c_str()}, empty, true},
        {"a bus address is set",
         {"unix:path=/run/bus", nullptr, ":1", empty.c_str()},
         empty,
         false},
        {"autolaunch asked by name", {"autolaunch:", nullptr, ":1", empty.c_str()}, empty, false},
        {"a user bus is there", {nullptr, runtimeBus.c_str(), ":1", empty.c_str()}, empty, false},
        {"no display: libdbus does not fork",
         {nullptr, nullptr, nullptr, empty.c_str()},
         empty,
         false},
        {"an empty display", {nullptr, nullptr, "", empty.c_str()}, empty, false},
        {"installed where libdbus runs it first",
         {nullptr, nullptr, ":1", empty.c_str()},
         at("installed"),
         false},
        {"on the path, second entry",
         {nullptr, nullptr, ":1", emptyAndLauncher.c_str()},
         empty,
         false},
        {"the path is not set", {nullptr, nullptr, ":1", nullptr}, empty, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dbusLaunchSearchIsInVain(c.environment, c.installedDir), c.inVain) << c.name;
}

} // namespace
