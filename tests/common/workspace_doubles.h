#pragma once
// Recording doubles of the main window's services, without any test
// framework, for tests and fuzz targets alike. The workspace double does what
// the main window does with the model (adds programs and regions through the
// model operations, keeps a screen tree and a pool of 32 region panels), so
// that the effects of the project reader and of the package are visible in
// the model.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <vector>

#include "model/Struct.h"
#include "model/services.h"

struct LogLine {
    plat::WinColor colour;
    QString text;
    bool operator==(const LogLine& o) const { return colour == o.colour && text == o.text; }
};

class RecordingLog : public MessageLog {
public:
    QList<LogLine> lines;
    void log_message(plat::WinColor colour, const QString& text) override { lines.push_back({colour, text}); }
    int count(const QString& text) const {
        int n = 0;
        for (const auto& l : lines) n += l.text == text;
        return n;
    }
    QStringList texts(plat::WinColor colour) const {
        QStringList out;
        for (const auto& l : lines)
            if (l.colour == colour) out << l.text;
        return out;
    }
};

// A language file held in memory; keys are matched without regard to case.
class FakeLanguage : public LanguageFile {
public:
    QMap<QString, QString> values;  // "section/key" lower case -> text
    void set(const QString& section, const QString& key, const QString& value) {
        values[(section + '/' + key).toLower()] = value;
    }
    QString readString(const QString& section, const QString& key, const QString& def) const override {
        return values.value((section + '/' + key).toLower(), def);
    }
};

class RecordingNotifier : public Notifier {
public:
    QStringList boxes;
    QStringList errors;  // boxes with the error icon
    void message_box(const QString& text, const QString&) override { boxes << text; }
    void error_box(const QString& text, const QString&) override { errors << text; }
    QStringList questions;
    // Each question takes the next of `answers`; none left: `answer`.
    QList<bool> answers;
    bool answer = true;
    bool confirm(const QString& text, const QString&) override {
        questions << text;
        return answers.isEmpty() ? answer : answers.takeFirst();
    }
    bool input_box(const QString&, const QString&, QString*) override { return false; }
};

class FakePanel : public RegionPanel {
public:
    bool hidden = true;
    int repaints = 0;
    void setDesignMode(bool) override {}
    void hide() override { hidden = true; }
    void repaintPicture() override { ++repaints; }
};

class FakeWorkspace : public WorkspaceCommands {
public:
    struct ProgramNode {
        QString text;
        QStringList regions;
    };
    // Selection: -1 none, 0 the screen node, 1 a program node, 2 a region node.
    int sel_kind = 0;
    int sel_program = -1, sel_region = -1;
    bool screen_node = true;
    std::vector<ProgramNode> programs;
    FakePanel panels[32];
    int new_calls = 0, program_calls = 0, refresh_calls = 0;
    std::vector<int> loading_seen;  // project_loading at each add-program

    FakeWorkspace() { sel_kind = 0; }

    void sbtn_newClick() override {
        ++new_calls;
        screen_struct* s = current_screen();
        if (s->play_list->program_count > 0) {
            programs.clear();
            sel_kind = 0;  // the tree holds only the screen's node again
        }
        clear_project(s);
    }

    void sbtn_programClick() override {
        ++program_calls;
        loading_seen.push_back(services().project_loading);
        screen_struct* s = current_screen();
        if (sel_kind < 0 && screen_node) sel_kind = 0;
        if (!add_program(s)) return;
        int pos;
        if (sel_kind <= 0)
            pos = int(programs.size());
        else
            pos = sel_program + 1;
        programs.insert(programs.begin() + pos, ProgramNode{s->play_list->current_program->Program_Name.str(), {}});
        sel_kind = 1;
        sel_program = pos;
        sel_region = -1;
    }

    bool add_region_ui(int type) override {
        if (sel_kind < 0) return false;
        if (sel_kind == 0) {
            sbtn_programClick();
            log_message(LOG_BLUE, QStringLiteral(u"无节目,自动创建新节目"));
        }
        screen_struct* s = current_screen();
        if (!add_window(s, type)) return false;
        window_struct* w = s->play_list->current_program->current_region;
        log_message(LOG_BLUE, w->Panel_Name.str());
        FakePanel* free_panel = nullptr;
        for (auto& p : panels)
            if (p.hidden) {
                free_panel = &p;
                break;
            }
        if (!free_panel) {
            log_message(LOG_YELLOW, QStringLiteral(u"创建窗口失败"));
            return false;
        }
        free_panel->hidden = false;
        w->region_panel = free_panel;
        auto& node = programs[sel_program];
        const int at = sel_kind == 2 ? sel_region + 1 : int(node.regions.size());
        node.regions.insert(at, w->Panel_Name.str());
        sel_kind = 2;
        sel_region = at;
        return true;
    }

    bool tree_has_selection() override { return sel_kind >= 0; }
    QString selected_node_text() override {
        if (sel_kind == 1) return programs[sel_program].text;
        if (sel_kind == 2) return programs[sel_program].regions[sel_region];
        return QStringLiteral(u"显示屏1");
    }
    void set_selected_node_text(const QString& text) override {
        if (sel_kind == 1) programs[sel_program].text = text;
        if (sel_kind == 2) programs[sel_program].regions[sel_region] = text;
    }
    void select_first_nodes() override {
        ++refresh_calls;
        sel_kind = 0;
        if (!programs.empty()) {
            sel_kind = 1;
            sel_program = 0;
        }
    }
};
