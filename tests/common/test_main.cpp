// Every test executable runs inside a QApplication on the offscreen platform,
// so widget code and fonts behave as in the program without a display; the
// mouse wheel is kept from boxes without the focus and a click into a time box
// selects its section, as in the program. Picture reads have the program's
// own bounds, which follow the work each picture announces.
#include <QApplication>
#include <gtest/gtest.h>

#include "widgets/time_sections.h"
#include "widgets/wheel_guard.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    guard_wheel(app);  // as the program does
    select_time_sections_on_click(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
