/*
 * Records each call the screen-parameter code makes on the page, the text editor, the region
 * commands, the canvas and the program tree, and answers language lookups from a map, so tests can
 * compare what was called with expected lists. The tree answers with the count and selection the
 * test sets before the call; the other types only collect what they are given.
 */
#pragma once
// Recording stand-ins for the windows the screen-parameter dialog refreshes.
#include <QList>
#include <QMap>
#include <QStringList>

#include "link/screen_ui.h"
#include "model/services.h"

struct RecordingScreenPage : screen_page_sink {
    // Four empty rows to start; fill_screen_summary overwrites only as many rows as it is given,
    // so rows it is not given keep their earlier text, and it must be given at most four.
    QStringList rows{QString(), QString(), QString(), QString()};
    int repaints = 0;
    QStringList colours;
    // Stays -1 until set_rb_frame_db_enabled is called, then holds 0 or 1, so a test can tell
    // "never called" from "disabled".
    int frame_db = -1;
    void fill_screen_summary(const QStringList& given) override {
        for (int i = 0; i < given.size(); ++i) rows[i] = given[i];
        ++repaints;
    }
    void set_colour_lists(const QStringList& items) override { colours = items; }
    void set_rb_frame_db_enabled(bool enabled) override { frame_db = enabled; }
};

struct RecordingEditor : text_editor_colour_sink {
    QStringList colours;
    void set_colour_lists(const QStringList& items) override { colours = items; }
};

struct RecordingCommands : region_command_sink {
    QStringList enabled, disabled;
    void set_region_command_enabled(const region_command& c, bool on) override {
        // Both names of the command go into the same list, chosen by `on`, and a null name is
        // skipped, so one command adds zero, one or two entries.
        for (const char* name : {c.tool_button, c.menu_item})
            if (name) (on ? enabled : disabled) << QString::fromLatin1(name);
    }
};

struct RecordingCanvas : screen_canvas_sink {
    QStringList calls;
    void resize_canvas(int w, int h) override { calls << QStringLiteral("resize %1x%2").arg(w).arg(h); }
    void sbx_panelResize() override { calls << QStringLiteral("sbx_panelResize"); }
};

struct RecordingTree : screen_tree_sink {
    int count = 0;
    int selected = 0;
    QList<int> selections;
    int refreshes = 0;
    // Both answers are whatever the test stored in count and selected; neither changes when
    // select_program_node is called.
    int program_node_count() override { return count; }
    int selected_program_position() override { return selected; }
    void select_program_node(int k) override { selections << k; }
    void refresh_selected_node() override { ++refreshes; }
};

// A language file in memory: "section/key" -> text.
struct MapLanguage : LanguageFile {
    QMap<QString, QString> values;
    QString readString(const QString& section, const QString& key, const QString& def) const override {
        // The lookup key is "section/key", so a test fills values as {"Setup/Serial", ...}; a key
        // not in the map gives back the caller's default.
        return values.value(section + '/' + key, def);
    }
};
