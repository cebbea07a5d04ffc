#pragma once
// Where the pictures of documents come from besides the document files: a
// picture file, a reference in pasted HTML, another document. Whatever the
// road, the bytes reach a decoder only through addPicture's checks.
#include <QByteArray>
#include <QString>

class QTextDocument;

namespace richtext {

// Read no more than a picture within the pixel limits can take.
constexpr qint64 kMaxPictureFileBytes = qint64(256) * 1024 * 1024;

// Reads a picture file: a regular file only (plat::read_whole_file: a
// device or a pipe is refused unopened), of at most kMaxPictureFileBytes;
// *error is "<file>: <reason>".
bool readPictureFile(const QString& path, QByteArray* bytes, QString* error = nullptr);

// The bytes a picture reference of pasted HTML stands for: the payload of a
// "data:" reference, or a local file named by a "file:" one (readPictureFile).
// Empty for anything else: nothing is fetched from a network or from a path
// relative to whatever folder the program runs in.
QByteArray referencedPictureBytes(const QString& reference);

// Adds to `to` the pictures of `from` (those its text shows or showed), with
// their bytes and decoded forms: nothing is decoded again. Done before text
// naming them goes in, so that the layout never meets a name it lacks.
void copyPictures(const QTextDocument& from, QTextDocument& to);

}  // namespace richtext
