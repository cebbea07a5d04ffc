#pragma once
// File names are bytes on Linux, and the names Qt makes of text
// (QFile::encodeName) are UTF-8: a name whose bytes are not UTF-8 has no
// QString that Qt would turn back into it, so a path read from a file, such
// as the project remembered in "config.cfg", could not be reopened or saved
// again. These keep such names whole: a byte that is not part of a UTF-8
// character stands in the text as the lone surrogate U+DC80 + byte (what
// Python calls "surrogateescape") and goes back to that byte. Every name
// comes back to the bytes it was read from, a byte order mark among them
// (QFile drops one at the start); text writes as QFile writes it, a lone
// surrogate as EF BF BD.
//
// A name from outside (a drop, a paste, an open dialog, a project's or a
// package's entries, a setting) is opened only through open_regular_file
// and what builds on it: a folder, a FIFO, a device or a socket is refused
// before anything reads it, and the open itself never waits (a FIFO without
// a writer blocks an open for ever, a device gives bytes without end, a
// serial line toggles its modem lines when opened). The name is looked at
// first, so a device is never opened; then it is opened with O_NONBLOCK and
// O_NOCTTY and looked at again through the descriptor, so a name swapped
// in between is refused too. A refusal reads "<file>: <reason>"
// (file_failure.h): a folder's reason is EISDIR's, any other kind's
// kNotRegularFile's.
#include <QByteArray>
#include <QString>
#include <memory>

class QFile;
struct stat;

namespace plat {

QString file_name_text(const QByteArray& bytes);
QByteArray file_name_bytes(const QString& text);
// Whether the text holds a byte that is no UTF-8 (Qt's file functions cannot
// reach such a name).
bool has_foreign_bytes(const QString& text);

// The one name of the file `path` reaches, whatever name it was reached by
// (a relative name, "..", a linked folder, a symbolic link to the file): the
// absolute path with every link resolved, where a lock, an identity or a
// temporary file beside the file belongs. A name nothing stands at yet (or a
// link to one) gives its folder's real path and its own name.
QString real_file_path(const QString& path);

// Whether a regular file stands at `path` (named as above).
bool is_file(const QString& path);
// Empty when a regular file stands at `path` now; else the refusal. Opens
// nothing, so it suits a check made on every move of a drag.
QString regular_file_refusal(const QString& path);
// The same as a code: 0 with *st the file's status, else the reason of the
// refusal (an errno, EISDIR for a folder, kNotRegularFile).
int regular_file_status(const QString& path, struct stat* st);
// A descriptor open for reading (close-on-exec) on the regular file at
// `path`; -1 with *error when it is refused or cannot be opened.
int open_regular_file(const QString& path, QString* error = nullptr);
// The same, as a QFile open for reading that closes it; null with *error.
std::unique_ptr<QFile> open_regular_qfile(const QString& path, QString* error = nullptr);
// The whole regular file at `path`; false with *error when it is refused or
// cannot be read, or holds more than `max_bytes` (when given: EFBIG), also
// when it grew past that while it was read. *identity (when given) is the
// file_identity.h identity of the file read, taken before its first byte.
bool read_whole_file(const QString& path, QByteArray* bytes, QString* error = nullptr, qint64 max_bytes = -1,
                     QString* identity = nullptr);

}  // namespace plat
