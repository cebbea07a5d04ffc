#pragma once
// The project file (".led"): an XML document holding one screen with its
// programs, regions and content files; the Open, Save and shutdown routines
// without their dialogs.
//
// The reader fills the screen it is given and the writer takes it const; only
// the commands at the end act on the application's current screen. Message
// boxes go through the Notifier of services(), log lines through its
// MessageLog, and the reader builds programs and regions through its
// WorkspaceCommands (so that tree nodes and canvas panels come with them;
// they act on the current screen, which is the one the commands pass in).
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTime>
#include <functional>

struct screen_struct;

namespace pugi {
class xml_node;
class xml_document;
}  // namespace pugi

// ---- Writing --------------------------------------------------------------

struct SaveResult {
    bool ok = true;
    QString error;  // the failure's own text when !ok
    // Nothing was written: the file changed on disk since this copy read or
    // wrote it (project_disk.h).
    bool changed_on_disk = false;
    // Nothing was written: another copy of the program holds the lock of the
    // file's folder (project_disk.h); `error` says so.
    bool folder_busy = false;
    // Nothing was written: no lock against other copies could be had there
    // at all; `error` says why.
    bool unlocked = false;
};

// What a package export gathers while the document is written: every content
// file of an image/text region under "doc/" and of a subtitle region under
// "txt/", with its file name (made unique within the folder as "0_name",
// "1_name", ...). The document names it "..\doc\<name>" or "..\txt\<name>".
struct content_export {
    struct entry {
        QString source;  // the file's path
        QString name;    // its name in the package, "doc/a.bmp"
    };
    QList<entry> files;
};

// The document of a screen as text (UTF-8). With `exporting`, the content
// files are named for a package and gathered there.
QByteArray project_file_bytes(const screen_struct& screen, content_export* exporting = nullptr);

enum class project_overwrite {
    always,          // the operator chose the file
    unless_changed,  // not over a file changed since this copy read or wrote it
};

// Saves the document at path through the atomic save: a failed save leaves an
// existing file as it was. With project_overwrite::unless_changed it writes
// nothing over a file changed since this copy read or wrote it
// (project_disk.h).
SaveResult write_project_file(const screen_struct& screen, const QString& path,
                              project_overwrite how = project_overwrite::always);

// ---- Reading --------------------------------------------------------------

enum class OpenOutcome {
    Opened,      // read completely
    LoadFailed,  // "文件已损坏无法识别的格式" with the file (and why it could not be read)
    NotMedia,    // no root element or not "Media": nothing read, no message
    BadVersion,  // "无法识别的版本"
    ReadFailed,  // a value did not convert; `error` holds its text
};

struct OpenResult {
    OpenOutcome outcome = OpenOutcome::Opened;
    QString error;  // ReadFailed: the text to show
};

// The root check of a loaded document: Opened when its root is "Media" with
// Version "1.0.0", else NotMedia or BadVersion.
OpenOutcome check_project_root(const pugi::xml_document& doc);

// Empties the screen through the new-project command, loads the file, checks
// root and version, sets the project path and reads the document.
// project_loading is 85 while it runs and 0 on every way out. The two fixed
// messages are shown here; a read error is returned for the caller to show.
// A read that fails part-way leaves what was read but clears the project
// path, so that no later save overwrites the file with the partial project.
OpenResult open_project_file(screen_struct& screen, const QString& path);
// The same for a document already in memory, which becomes the project at
// `path`; nothing is read from the disk.
OpenResult open_project_bytes(screen_struct& screen, QByteArray bytes, const QString& path);

// Reads the children of a loaded root element into the screen; throws
// pf::ReadError (xml_values.h) when a value does not convert. Each program's
// regions are then fitted into its content area (region_layout.h), as the
// canvas would show them: every reading of one file makes the same project,
// so that the adjustment is never taken for an edit. With
// `regions_per_program`, a program takes no more regions than that, as the
// windows take them (reading again what an open in the windows made).
void read_project_xml(screen_struct& screen, const pugi::xml_node& root, int regions_per_program = 0);

// ---- New project ----------------------------------------------------------

// The new-project command: the workspace's (tree and panels too) when one is
// registered, else the model's clear_project.
void new_project(screen_struct& screen);

// ---- Shutdown ---------------------------------------------------------------

// The project path the shutdown save writes to. A project without one first
// gets the first "<folder>led_<n>.led" (n = 0, 1, ...) that does not exist,
// stored as its path; the counting never stops at an existing project.
// `folder` defaults to "prj/" next to the program, made when missing; when
// it cannot be made, *error says why (the project cannot be saved there).
QString shutdown_project_path(screen_struct& screen, const QString& folder = QString(), QString* error = nullptr);
// "保存工程失败: <error>" (file and reason), or its translation.
QString project_save_failed_text(const QString& error);

// ---- Commands on the current screen ------------------------------------------

// Save command: `chosen` is the file of the save dialog, empty when it was
// cancelled. The project path is not changed. A failure is told (logged and
// shown) with its file and reason. A file changed on disk since this copy
// read or wrote it is left as it is when the project has no edits of its own
// (logged); else the operator is asked to save elsewhere (`choose_again`
// runs the dialog again), to save over it, or to cancel (project_keeping.h).
// True when the file was written.
bool save_project_command(const QString& chosen, const std::function<QString()>& choose_again = {});

// Open command: `chosen` as above. A read error is shown in a message box.
void open_project_command(const QString& chosen);

// ---- Regional date and time formats -----------------------------------------

// The formats with which a timer region's target date and time are written
// and read (the operator's short date and long time formats, with a
// four-digit year so that the century survives).
struct RegionalFormats {
    QLocale locale;
    QString short_date;
    QString long_time;
};
const RegionalFormats& regional_formats();
void set_regional_formats(const RegionalFormats& formats);  // tests
RegionalFormats system_regional_formats();
RegionalFormats regional_formats_for(const QLocale& locale);

// A date or time read with the regional formats, invalid when the text does
// not match. The same as QLocale::toDate / toTime with the formats; texts
// exactly as the formats write them (numbers only) are read without Qt's
// general parser, which costs microseconds per call.
QDate regional_date_from_text(const QString& text);
QTime regional_time_from_text(const QString& text);

// Text of the date and time the way the file comment shows them.
QString regional_date_time_text(const QDateTime& when);

// A name taken from a project file that later names a file (module type,
// weather place) must be a plain file name: no separator, no "..", no drive,
// no control character. Empty is allowed (no name).
bool is_plain_file_name(const QString& name);
