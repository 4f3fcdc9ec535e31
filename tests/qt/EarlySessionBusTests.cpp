// The session bus is reached early only where Qt's AT-SPI bridge will ask for it: a
// connection nobody takes would cost a start for nothing, and where there is no bus, the
// start of a process to look for one.
#include <gtest/gtest.h>

#include "EarlySessionBus.h"

namespace {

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

} // namespace
