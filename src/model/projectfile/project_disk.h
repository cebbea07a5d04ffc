#pragma once
// What this copy of the program saw of the project files it read or wrote, so
// that a save never writes over a file that another copy (a second install
// on a share, a copy started from another folder) saved since, and so that a
// copy can tell whether its project holds edits of its own.
//
// A file is known by its real path (plat::real_file_path), whatever name
// reached it: a symbolic link, a linked folder, "..", a relative name. Each
// file read or written is remembered for the run with its identity then
// (plat::fileIdentity: device, inode, size, modification and change times,
// taken before a read, so that a write during the read counts as a change)
// and what it held: the bytes read, or the document as written. A file's
// identity that differs now means that something else wrote it, unless the
// file still holds the very bytes this copy read or wrote (touched, its mode
// set again, linked by a backup tool): the bytes decide. A file that is gone
// has nothing to lose. Edits are what the operator changed since: a
// file this program would write otherwise (written elsewhere, an attribute
// left out) holds none until the project changes, and neither does what the
// reading itself adjusts (project_file.h). Telling them costs the
// open only the copy of its bytes: when asked, the project as this program
// writes it is compared with them, and only when these differ is the project
// the open made obtained, by reading them again under what the open read
// them with (project_reading.h), once.
//
// A checked save runs its check, its write and its rename under the lock of
// a save of that file (plat::SaveLock), which every copy's project save
// takes, whatever name reached the file and whatever its rights on the
// folder, so that of two copies saving one project the second always sees
// the first one's file. A file not there yet is made, never over one another
// copy made meanwhile. A lock that another copy holds beyond a moment (a
// genuine save holds it for milliseconds, a copy stopped within a save for
// ever) is never waited for: the save fails with folder_busy and writes
// nothing; where no lock can be had at all it fails with unlocked, saying
// why, and writes nothing.
//
// The work folder that a package import replaces holds the imported project:
// what it holds is kept for the comparison only as the import brought it
// (remember_imported), never as a save there or a later reading left it, so
// that edits saved there still count as edits.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "project_file.h"

struct project_reading;

// The work folder a package import unpacks into: services().prj_tmp_path, or
// "prj_tmp/" next to the program when that is empty. Ends with a separator.
QString package_work_folder();
bool in_package_work_folder(const QString& path);

// Saves the document at `path` through the atomic save and remembers it.
// With unless_changed, a file changed since writes nothing and gives
// changed_on_disk.
SaveResult save_project_bytes(const QString& path, const QByteArray& bytes, project_overwrite how);

// The file at `path` is read: its identity taken before the read, and the
// bytes that were read. A file in the work folder keeps no bytes.
void remember_project_read(const QString& path, const QString& identity, const QByteArray& bytes);
// The bytes last read from `path` were opened under `reading`.
void remember_project_opened(const QString& path, project_reading&& reading);
// An import brought the project at `path` (its document as the screen writes
// it once opened) and the content files beside it.
void remember_imported(const QString& path, const QByteArray& bytes, const QStringList& files);
// The file at `path`, this copy's own, was moved away and back (an import
// that failed): what is remembered of it stands for the file as it is now.
void remember_put_back(const QString& path);
// Whether the file at `path` was written by something else since this copy
// read or wrote it; false for a file this copy never saw, or one that is gone.
bool project_changed_on_disk(const QString& path);
// Whether the project in the screen differs from what this copy opened from
// or wrote to `path`, or from what an import brought there; true when nothing
// of `path` is known. For the work folder, also a content file there that is
// no longer as the import left it.
bool project_has_edits(const screen_struct& screen, const QString& path);
// The first "<name>_<n>.<suffix>" beside the file `path` names (n = 1, 2,
// ...) where no file stands, written with the document (never over a file,
// without the folder's lock) and remembered, for a copy that must not write
// over `path`. Empty with *error on failure.
QString save_project_beside(const QString& path, const QByteArray& bytes, QString* error);
// Forgets every file (tests).
void forget_project_files();
