#pragma once
// File names are bytes on Linux, and the names Qt makes of text
// (QFile::encodeName) are UTF-8: a name whose bytes are not UTF-8 has no
// QString that Qt would turn back into it, so a path read from a file, such
// as the project remembered in "config.cfg", could not be reopened or saved
// again. These keep such names whole: a byte that is not part of a UTF-8
// character stands in the text as the lone surrogate U+DC80 + byte (what
// Python calls "surrogateescape") and goes back to that byte. Every other
// name reads and writes exactly as QFile's does.
#include <QByteArray>
#include <QString>

namespace plat {

QString file_name_text(const QByteArray& bytes);
QByteArray file_name_bytes(const QString& text);
// Whether the text holds a byte that is no UTF-8 (Qt's file functions cannot
// reach such a name).
bool has_foreign_bytes(const QString& text);

// Whether a regular file stands at `path` (named as above).
bool is_file(const QString& path);
// The whole file at `path` (named as above); false with *error
// ("<file>: <reason>") when it cannot be read.
bool read_whole_file(const QString& path, QByteArray* bytes, QString* error = nullptr);

}  // namespace plat
