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
    // On a loaded host a picture reader's CPU time for one request swells
    // several times over (the page faults of a large decode count to it):
    // under ctest -j8 a picture that takes 0.6 s alone was ended at 2 s.
    // The tests give the reader more CPU time and a wall limit above it,
    // which still bound the hostile pictures; one test holds a runaway
    // decode to the product's 2 seconds.
    if (qEnvironmentVariableIsEmpty("LED_PICTURE_WALL_MS")) qputenv("LED_PICTURE_WALL_MS", "60000");
    if (qEnvironmentVariableIsEmpty("LED_PICTURE_CPU_SECONDS")) qputenv("LED_PICTURE_CPU_SECONDS", "8");
    QApplication app(argc, argv);
    guard_wheel(app);  // as the program does
    select_time_sections_on_click(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
