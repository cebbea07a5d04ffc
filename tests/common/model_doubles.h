#pragma once
// The recording doubles of workspace_doubles.h in place for a test, with the
// program folder in a temporary folder.
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "model/Struct.h"
#include "model/services.h"
#include "platform/apppaths.h"
#include "workspace_doubles.h"

// A test with the doubles in place and the program folder in a temporary
// folder; the model is made by each suite's own fresh_model().
class ModelServicesTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    RecordingLog log;
    RecordingNotifier notifier;
    std::unique_ptr<FakeWorkspace> ws;

    void SetUp() override { plat::setProgramFolder(dir.path() + "/"); }
    void TearDown() override {
        destroy_media_edt();
        reset_services();
        plat::setProgramFolder(QString());
    }
    // Throws the model away and puts fresh doubles in place (as a new run of
    // the program), before the root is made again.
    void reset_model() {
        destroy_media_edt();
        reset_services();
        ws = std::make_unique<FakeWorkspace>();
        notifier.boxes.clear();
        log.lines.clear();
        services().log = &log;
        services().notifier = &notifier;
        services().workspace = ws.get();
    }

    screen_struct* screen() { return current_screen(); }
    control_card_struct& card() { return screen()->play_list->card; }
    QString path(const QString& name) const { return dir.path() + "/" + name; }
};
