#pragma once
// A fresh model with recording doubles of the main window's services, the
// program folder (and so "prj_tmp" and "config.cfg") in a temporary folder.
#include "model/Struct.h"
#include "model/package/project_package.h"
#include "model/projectfile/project_file.h"
#include "model/services.h"
#include "model_doubles.h"
#include "platform/apppaths.h"
#include "test_support.h"

#include <QDir>
#include <QHash>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class PackageTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    RecordingLog log;
    RecordingNotifier notifier;
    std::unique_ptr<FakeWorkspace> ws;

    void SetUp() override {
        plat::setProgramFolder(dir.path() + "/");
        fresh_model();
    }
    void TearDown() override {
        destroy_media_edt();
        reset_services();
        plat::setProgramFolder(QString());
    }
    // A new run of the program: empty model, work folder as the main window makes it.
    void fresh_model() {
        destroy_media_edt();
        reset_services();
        ws = std::make_unique<FakeWorkspace>();
        services().log = &log;
        services().notifier = &notifier;
        services().workspace = ws.get();
        services().prj_tmp_path = work();
        QDir().mkpath(work() + "doc");
        QDir().mkpath(work() + "txt");
        ensure_media_edt();
        screen()->max_regions = 8;
    }

    screen_struct* screen() { return current_screen(); }
    control_card_struct& card() { return screen()->play_list->card; }
    QString work() const { return dir.path() + "/prj_tmp/"; }
    QString path(const QString& name) const { return dir.path() + "/" + name; }
};
