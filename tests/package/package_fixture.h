#pragma once
// A fresh model with recording doubles of the main window's services, the
// program folder (and so "prj_tmp" and "config.cfg") in a temporary folder.
#include "model/Struct.h"
#include "model/package/project_package.h"
#include "model/projectfile/project_file.h"
#include "model/services.h"
#include "platform/apppaths.h"
#include "test_support.h"

#include <QDir>
#include <QHash>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class PackageLog : public MessageLog {
public:
    QStringList red;
    void log_message(plat::WinColor colour, const QString& text) override {
        if (colour == LOG_RED) red << text;
    }
};

class PackageNotifier : public Notifier {
public:
    QStringList boxes;
    void message_box(const QString& text, const QString&) override { boxes << text; }
    bool confirm(const QString&, const QString&) override { return true; }
    bool input_box(const QString&, const QString&, QString*) override { return false; }
};

class PoolPanel : public RegionPanel {
public:
    bool hidden = true;
    void setDesignMode(bool) override {}
    void hide() override { hidden = true; }
};

// Adds programs and regions through the model operations, as the main window
// does, with a pool of 32 panels and a one-level notion of the selection.
class PackageWorkspace : public WorkspaceCommands {
public:
    PoolPanel panels[32];
    bool selected = true;

    void sbtn_newClick() override {
        screen_struct* s = current_screen();
        s->play_list->next_program_number = 1;
        for (i32 n = s->play_list->program_count; n > 0; --n) delete_program(s);
        s->play_list->card.Prj_File.clear();
        node_text.clear();
    }
    void sbtn_programClick() override { add_program(current_screen()); }
    bool add_region_ui(int type) override {
        screen_struct* s = current_screen();
        if (s->play_list->program_count == 0) sbtn_programClick();
        if (!add_window(s, type)) return false;
        for (auto& p : panels)
            if (p.hidden) {
                p.hidden = false;
                s->play_list->current_program->current_region->region_panel = &p;
                return true;
            }
        return false;
    }
    bool tree_has_selection() override { return selected; }
    // The selected node is the current program's; its text starts as the program's name.
    QString selected_node_text() override {
        program_struct* p = current_screen()->play_list->current_program;
        if (!p) return QString();
        return node_text.contains(p) ? node_text.value(p) : p->Program_Name.str();
    }
    void set_selected_node_text(const QString& text) override {
        if (program_struct* p = current_screen()->play_list->current_program) node_text[p] = text;
    }
    QHash<program_struct*, QString> node_text;
    void select_first_nodes() override {}
};

class PackageTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    PackageLog log;
    PackageNotifier notifier;
    std::unique_ptr<PackageWorkspace> ws;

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
        ws = std::make_unique<PackageWorkspace>();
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
