#pragma once
// The project file (".led"): an XML document holding the current screen with
// its programs, regions and content files, and the Open and Save commands
// without their dialogs.
//
// Message boxes go through the Notifier of services(), log lines through its
// MessageLog, and the reader builds programs and regions through its
// WorkspaceCommands (so that tree nodes and canvas panels come with them).
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTime>

namespace pugi {
class xml_node;
class xml_document;
}  // namespace pugi

// ---- Writing --------------------------------------------------------------

struct SaveResult {
    bool ok = true;
    QString error;  // the failure's own text when !ok
};

// Builds the document from the current screen and saves it at path: written
// to a temporary file beside it and renamed, so a failed save leaves an
// existing file as it was.
SaveResult write_project_file(const QString& path);

// The same document as text (UTF-8), for tests and the package export.
QByteArray project_file_bytes();

// ---- Reading --------------------------------------------------------------

enum class OpenOutcome {
    Opened,      // read completely
    LoadFailed,  // "文件已损坏无法识别的格式"
    NotMedia,    // no root element or not "Media": nothing read, no message
    BadVersion,  // "无法识别的版本"
    ReadFailed,  // a value did not convert; `error` holds its text
};

struct OpenResult {
    OpenOutcome outcome = OpenOutcome::Opened;
    QString error;  // ReadFailed: the text to show
};

// Empties the current screen through the new-project command, loads the file,
// checks root and version, sets the project path and reads the document.
// project_loading is 85 while it runs and 0 on every way out. The two fixed
// messages are shown here; a read error is returned for the caller to show.
// A read that fails part-way leaves what was read but clears the project
// path, so that no later save overwrites the file with the partial project.
OpenResult open_project_file(const QString& path);

// Reads the children of a loaded root element into the current screen;
// throws pf::ReadError (xml_values.h) when a value does not convert.
void read_project_xml(const pugi::xml_node& root);

// ---- Commands -------------------------------------------------------------

// Save command: `chosen` is the file of the save dialog, empty when it was
// cancelled. The project path is not changed. A failure is shown in a
// message box. True when the file was written.
bool save_project_command(const QString& chosen);

// Open command: `chosen` as above. A read error is shown in a message box.
void open_project_command(const QString& chosen);

// Shutdown save: a project without a path first gets the first free
// "prj/led_<n>.led" next to the program (n from 0; at 1000 the name is taken
// anyway), stored as its project path. Returns that path; the caller records
// it as last_prj and then calls save_project_at_shutdown().
QString shutdown_project_path();
// Writes the project to its path; a failure is logged in red, not shown.
bool save_project_at_shutdown();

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

// Text of the date and time the way the file comment shows them.
QString regional_date_time_text(const QDateTime& when);

// A name taken from a project file that later names a file (module type,
// weather place) must be a plain file name: no separator, no "..", no drive,
// no control character. Empty is allowed (no name).
bool is_plain_file_name(const QString& name);
