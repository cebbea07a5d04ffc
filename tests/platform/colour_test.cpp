/*
 * WinColor holds red in the low byte and blue in the third. For example, 0x00123456 gives red
 * 0x56, green 0x34 and blue 0x12. The tests convert each value to QColor and QRgb and back.
 */
#include "platform/colour.h"

#include <gtest/gtest.h>

TEST(Colour, WindowsOrderRoundTripsThroughQt) {
    struct Case {
        plat::WinColor win;
        int r, g, b;
    };
    const Case cases[] = {
        {0x000000FF, 255, 0, 0},   {0x0000FF00, 0, 255, 0},        {0x00FF0000, 0, 0, 255},
        {0x0000FFFF, 255, 255, 0}, {0x00123456, 0x56, 0x34, 0x12}, {0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        QColor q = plat::toQColor(c.win);
        EXPECT_EQ(q.red(), c.r);
        EXPECT_EQ(q.green(), c.g);
        EXPECT_EQ(q.blue(), c.b);
        EXPECT_EQ(plat::fromQColor(q), c.win);
        EXPECT_EQ(plat::fromQRgb(plat::toQRgb(c.win)), c.win);
        EXPECT_EQ(plat::toQRgb(c.win), qRgb(c.r, c.g, c.b));
    }
}
