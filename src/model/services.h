#pragma once
// What the model and the file formats need of the main window, reached through
// one registry. The workspace fills it at start; tests fill it with recording
// doubles. Every entry may be left empty: the free functions below then do
// nothing (or give the documented default).
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/colour.h"

struct window_struct;
namespace plat {
class IniFile;
}

// The message log window: one time-stamped line in the given colour.
class MessageLog {
public:
    virtual ~MessageLog() = default;
    virtual void log_message(plat::WinColor colour, const QString& text) = 0;
};

// Modal questions and notices.
class Notifier {
public:
    virtual ~Notifier() = default;
    // The centred OK-only message box.
    virtual void message_box(const QString& text, const QString& caption = QString()) = 0;
    // The same box with the error icon.
    virtual void error_box(const QString& text, const QString& caption = QString()) { message_box(text, caption); }
    // OK / Cancel; true for OK.
    virtual bool confirm(const QString& text, const QString& caption = QString()) = 0;
    // The same question where OK risks harm: the warning icon, and Cancel
    // the default button, so that Enter does not go on.
    virtual bool confirm_warning(const QString& text, const QString& caption = QString()) {
        return confirm(text, caption);
    }
    // The input box: a code typed as hidden characters, "确认" / "取消".
    // True with *value filled when confirmed.
    virtual bool input_box(const QString& caption, const QString& prompt, QString* value) = 0;
    // A failure the operator must learn of (a file that could not be
    // written, with the reason): one red line in the message log, and the
    // message box.
    virtual void failure_box(const QString& text, const QString& caption = QString());
};

// The main window's commands and the screen tree, as the project reader uses them.
class WorkspaceCommands {
public:
    virtual ~WorkspaceCommands() = default;
    // New project: next_program_number 1, every program deleted, tree reset to
    // the screen node, Prj_File emptied.
    virtual void sbtn_newClick() = 0;
    // Add program after the current one, with its tree node selected.
    virtual void sbtn_programClick() = 0;
    // Add a region of the type code to the current program with panel and
    // tree node; false when refused or no panel was free.
    virtual bool add_region_ui(int type) = 0;

    // The screen tree tv1.
    virtual bool tree_has_selection() = 0;
    virtual QString selected_node_text() = 0;
    virtual void set_selected_node_text(const QString& text) = 0;
    // Select the first node (the screen) and run tv1Change for it; then, when
    // it has children, select its first child and run tv1Change again.
    virtual void select_first_nodes() = 0;
    // The most regions one program has in the windows (the canvas's panels):
    // add_region_ui refuses more. 0: no bound of the windows' own.
    virtual int regions_per_program() const { return 0; }
};

// The language file in use: the string read with a default.
class LanguageFile {
public:
    virtual ~LanguageFile() = default;
    virtual QString readString(const QString& section, const QString& key, const QString& def) const = 0;
};

// A language file read from disk through the profile engine.
class IniLanguageFile : public LanguageFile {
public:
    explicit IniLanguageFile(const QString& path);
    ~IniLanguageFile() override;
    QString readString(const QString& section, const QString& key, const QString& def) const override;
    QString fileName() const;

private:
    std::unique_ptr<plat::IniFile> ini_;
};

// The language file at `path` when a file stands there, else none: what the
// main window's chosen language path gives the texts that test for a file.
std::unique_ptr<IniLanguageFile> language_file_at(const QString& path);

struct ModelServices {
    MessageLog* log = nullptr;
    Notifier* notifier = nullptr;
    WorkspaceCommands* workspace = nullptr;
    const LanguageFile* language_ini = nullptr;  // null while no language is chosen

    int project_loading = 0;  // 85 while a project file is read

    QString prj_tmp_path;  // "prj_tmp" folder, with a trailing separator

    // Redraws a region's preview and stores the current file's page count.
    // Empty: the default stores page_count 1 and brings a current_page beyond
    // it back to 1.
    std::function<void(window_struct*)> draw_window_preview;

    // Local date and time; empty: the system clock.
    std::function<QDateTime()> now;
};

ModelServices& services();
// Puts every entry back to its empty state (tests).
void reset_services();

// Shorthands that tolerate missing entries.
void log_message(plat::WinColor colour, const QString& text);
void message_box(const QString& text, const QString& caption = QString());
void error_box(const QString& text, const QString& caption = QString());
// A failure, told once: the notifier's failure_box, or only the log line
// when there is no notifier.
void tell_failure(const QString& text, const QString& caption = QString());
bool has_language_file();
// The language file's text, or def when none is loaded.
QString language_text(const QString& section, const QString& key, const QString& def);
// With a language file its text (english where the key is missing); without
// one the system's own text.
QString language_text_or(const QString& section, const QString& key, const QString& english, const QString& own);
// The same with a language file of the caller's (none: the own text).
QString language_text_or(const LanguageFile* lang, const QString& section, const QString& key, const QString& english,
                         const QString& own);
void draw_window_preview(window_struct* region);
QDateTime local_now();
