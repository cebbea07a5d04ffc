/*
 * Gives each model test its own temporary program folder, no root to start with, fresh services
 * that record log and notifier calls, and a clock fixed at one moment; teardown destroys the root,
 * resets the services and clears the folder.
 */
#include "model_fixture.h"

#include "platform/apppaths.h"
#include "test_support.h"

void ModelTest::SetUp() {
    ASSERT_TRUE(dir.isValid());
    plat::setProgramFolder(dir.path());
    destroy_media_edt();
    reset_services();
    services().log = &log;
    services().notifier = &notifier;
    services().now = [] { return QDateTime(QDate(2013, 12, 10), QTime(9, 30, 0)); };
}

void ModelTest::TearDown() {
    destroy_media_edt();
    reset_services();
    plat::setProgramFolder(QString());
}

void ModelTest::writeLedCtl(const QByteArray& utf8) {
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("led.ctl"), utf8));
}

screen_struct* ModelTest::screen() {
    ensure_media_edt();
    return media_edt->current_screen;
}
