#pragma once
// Keeping the current project before the program closes or a command (New,
// Open, Import) replaces it: one way for all four.
//
// A project with edits of its own (project_disk.h: changes the operator made
// since it was read or saved; one never saved, or whose file is gone, counts
// as edited) is written to its path (a new "prj/led_<n>.led" when it has
// none); one without edits writes nothing. When that save fails, or a
// document of its regions could not be saved (unsaved_documents.h), the
// operator is asked whether to save the project elsewhere; the question
// gives the reason and names those documents. Saving elsewhere writes each
// of them into a folder named after the chosen project, beside it
// ("<dir>/<name>/<file name>"), points the project's files at these copies
// and writes the project; any failure asks again with its reason and leaves
// the project's files as they were. Declining (or cancelling the file
// dialog) asks once more, naming every file that will not be saved: close
// (or go on with the command) without them, or cancel and keep working, the
// project's path as it was.
//
// The project file is not written over when it changed on disk since this
// copy read or wrote it (another copy saved it: project_disk.h): the
// operator is asked to save elsewhere as above, else whether to save over it
// (naming what is lost), else the close or the command is cancelled. While
// another copy's save holds the file's folder, the save fails at once with
// that reason and is offered as any failed save is.
//
// An import replaces the work folder ("prj_tmp"): a project that lives there
// with edits of its own (since the import brought it, or reopened from there
// at start, whose edits cannot be told) cannot be kept by a save there, and
// is offered as a failed save is; saved elsewhere, its files of the work
// folder go into the folder beside it too.
//
// When the program is being stopped nobody can answer: nothing is asked, and
// the failure and every file not saved are told once (tell_failure). A project
// whose file changed on disk, whose folder another copy's save holds, or
// where no lock of a save can be had at all, is written beside it under a
// new name ("<name>_<n>.led", never over a file), which becomes its path,
// and that is told with the reason.
//
// The questions and failures are in the language of the windows (section
// "Message" of a language file).
#include <QString>
#include <functional>

struct screen_struct;

enum class keeping_for { closing, replacing, importing, stopping };

struct kept_project {
    QString path;       // where the project now is; empty when it was not saved
    bool go_on = true;  // false: the operator cancelled the close or the command
};

// `choose_project` runs the project save dialog; empty when cancelled.
kept_project keep_project(screen_struct& screen, keeping_for why, const std::function<QString()>& choose_project);

// Writes the unsaved documents of the screen's regions beside `project` (and
// with `carry_work_files` every content file of the work folder), points the
// regions' files there and writes the project to `project`. False with
// *error (file and reason) when any of it failed; the regions' files then
// still name the documents they named before.
bool save_project_elsewhere(screen_struct& screen, const QString& project, QString* error,
                            bool carry_work_files = false);
