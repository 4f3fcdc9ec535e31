// Where the call-stack window opens: inside the work area, never over the main window, on the
// first side where it fits whole, else on the side with the most room and only that much;
// nowhere when no side has the least room. Frames included, at the main window's usual place.
#include <gtest/gtest.h>

#include <optional>

#include "backend_qt/StackViewPlacement.h"

namespace {

constexpr int Gap = 8;
const QSize Wanted(656, 344);
const QSize Least(336, 224);

TEST(StackViewPlacement, BesideBelowOrAboveTheMainWindowInTheRoomThereIs)
{
    struct Case {
        const char* name;
        QRect area;
        QRect main;
        std::optional<QRect> want;
    };
    const Case cases[] = {
        {"1920x1080: to the right, level with it",
         {0, 0, 1920, 1080},
         {205, 191, 704, 509},
         QRect(917, 191, 656, 344)},
        {"1366x768: the right side's width, the most room",
         {0, 0, 1366, 768},
         {205, 191, 704, 509},
         QRect(917, 191, 449, 344)},
        {"1280x800 with a panel: the right side's width",
         {0, 0, 1280, 770},
         {205, 191, 704, 509},
         QRect(917, 191, 363, 344)},
        {"at the screen's right edge: to the left, whole",
         {0, 0, 1920, 1080},
         {1216, 191, 704, 509},
         QRect(552, 191, 656, 344)},
        {"low on a wide short screen: above it, held whole inside the area",
         {0, 0, 1600, 900},
         {448, 391, 704, 509},
         QRect(448, 39, 656, 344)},
        {"high on a narrow screen: below it",
         {0, 0, 800, 1000},
         {48, 0, 704, 509},
         QRect(48, 517, 656, 344)},
        {"1366x768 at 1.5: no side has room", {0, 0, 910, 512}, {205, 0, 704, 509}, std::nullopt},
        {"a work area that does not begin at 0",
         {60, 30, 1860, 1050},
         {60, 30, 704, 509},
         QRect(772, 30, 656, 344)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QRect> place =
            placeBesideMainWindow(c.area, c.main, Wanted, Least, Gap);
        ASSERT_EQ(place.has_value(), c.want.has_value());
        if (!place)
            continue;
        EXPECT_EQ(*place, *c.want);
        EXPECT_TRUE(c.area.contains(*place));
        EXPECT_FALSE(place->intersects(c.main.adjusted(-Gap, -Gap, Gap, Gap)));
        EXPECT_TRUE(place->width() >= Least.width() && place->height() >= Least.height());
    }
}

} // namespace
