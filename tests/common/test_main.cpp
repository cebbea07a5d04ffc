// Every test executable runs inside a QApplication on the offscreen platform,
// so widget code and fonts behave as in the program without a display; the
// mouse wheel is kept from boxes without the focus and a click into a time box
// selects its section, as in the program. Picture reads get a generous wall
// limit.
#include <QApplication>
#include <gtest/gtest.h>

#include "widgets/time_sections.h"
#include "widgets/wheel_guard.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // A loaded machine may take seconds to start the picture reader, and on
    // a shared host a child's CPU time swells several times over (stolen
    // time is counted to it): the tests give the reader a generous wall
    // limit and more CPU time, which still bounds the hostile pictures.
    if (qEnvironmentVariableIsEmpty("LED_PICTURE_WALL_MS")) qputenv("LED_PICTURE_WALL_MS", "60000");
    if (qEnvironmentVariableIsEmpty("LED_PICTURE_CPU_SECONDS")) qputenv("LED_PICTURE_CPU_SECONDS", "8");
    QApplication app(argc, argv);
    guard_wheel(app);  // as the program does
    select_time_sections_on_click(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
