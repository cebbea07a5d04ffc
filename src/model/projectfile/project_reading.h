#pragma once
// What an open read a project file under, and the same reading again without
// any window: the project as the open made it, before any edit, obtained only
// when it is needed (project_disk.h) instead of being written out at every
// open.
//
// What the open made depends on more than the file's bytes: the path it was
// opened by (which "..\" names in it lead from), the one clock reading its
// programs took their dates from, the screen as it stood when the file was
// read over it (what the file leaves out keeps it), the language whose
// words and styles new regions take, and how many regions a program could
// take in the windows. Each is kept as it was then.
//
// The new reading builds its programs and regions in a screen of its own,
// never the application's: no workspace (tree nodes, canvas panels), no line
// in the message log, no box, no current item changed, and the loading flag
// the windows look at is left alone. The services (services.h) it would
// reach them through stand aside for the reading, which runs to its end
// without an event, and are put back on every way out.
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "model/records.h"
#include "project_file.h"

class LanguageFile;

struct project_reading {
    QString path;  // the project's path as it was opened
    QDateTime now;
    // The screen before the file was read over it.
    wide_text<200> screen_name;
    i32 max_programs = 0, max_regions = 0, max_files = 0;
    control_card_struct card;
    // The language then: its file when it is one, else the object itself,
    // taken again only while it is still the one in use.
    QString language_file;
    const LanguageFile* language = nullptr;
    // The most regions a program took (the windows' bound), 0 for any.
    int regions_per_program = 0;
};

// The conditions of a reading of the project at `path` into `screen`,
// emptied, at the clock reading `now`.
project_reading reading_conditions(const screen_struct& screen, const QString& path, const QDateTime& now);

// Loads `bytes` (parsed in place, so they are spent), checks its root and
// version, sets the project path and reads the document into `screen`, as
// open_project_file does without its boxes and tree. A reading that fails
// part-way clears the project path. `regions_per_program` as in
// read_project_xml.
OpenResult read_project_document(screen_struct& screen, QByteArray& bytes, const QString& path,
                                 int regions_per_program = 0);

// The document `bytes` read again under `r`, as this program writes it
// (project_file_bytes); empty when that reading fails or cannot be made
// under `r` (its language was no file and is no longer in use). A program
// takes no more regions than the windows took at the open (the canvas's
// panels), so that what they left out is no edit.
QByteArray project_as_read(const project_reading& r, QByteArray bytes);
