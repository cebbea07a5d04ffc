#pragma once
// What the page and subtitle items share: the kind of a content file by its
// extension, loading text files into the work documents, the file record,
// the format's size limits and the messages that refuse a region.
#include <QByteArray>
#include <QString>
#include <QTextDocument>

#include "model/Struct.h"
#include "model/message_text.h"
#include "render/work_pictures.h"

namespace render {

// By the extension taken exactly as written (".TXT" is not text): none, one
// of the three text kinds, or anything else, which is a picture.
enum class content_kind { none, rvt, rtf, txt, picture };
content_kind content_kind_of(const QString& path);

// The path of a content file as text.
QString content_path(const file_struct& file);

// Loads a text file of an image/text region, read as
// richtext::readDocumentKind says (a ".txt" that holds RTF is RTF): RTF and
// our own format into work.page, plain text (in its encoding) into work.rve1
// in the editor's normal text. The document has no background and the
// layer's set-up. Returns it, or nullptr with *error when the file cannot be
// read as its kind.
QTextDocument* load_page_document(work_pictures& work, const QString& path, QString* error);

// Loads a subtitle file into work.redt_1 (see load_subtitle_file).
bool load_subtitle_document(work_pictures& work, const QString& path, QString* error);

// Loads a subtitle file (".rtf" or ".txt") into a document, read as
// richtext::readDocumentKind says: the subtitle page saves RTF into whatever
// file the region names, so a ".txt" whose bytes open an RTF group is RTF,
// any other plain text (in its encoding, textfile.h) in the editor's normal
// text; an empty file is an empty document. False with *error, the
// document unchanged or empty, when the file cannot be read or holds more
// than richtext::kMaxOpenCharacters (page documents too): what a region can
// send is checked where it is sent (text_fits_region). Only regular files
// are read (plat::read_whole_file).
bool load_subtitle_file(QTextDocument* doc, const QString& path, QString* error);

// Why a file chosen for a region (Open) cannot be its content, for the
// operator ("<file>: <reason>"); empty when it can: it is no regular file, a
// document that does not read as the region reads it (a subtitle only ".rtf"
// and ".txt") or whose text is more than the program opens, or, for an
// image/text region, a file whose extension names nothing the region reads.
// A picture of such an extension is still to be read (in the picture reader,
// off the window's thread, by the caller); a name that names nothing is the
// region's to show as missing. A document that reads only in part (damaged)
// is taken, and so is one that holds more than the region sends
// (richtext::kMaxSubtitleCharacters, kMaxDocumentCharacters), to be
// shortened; *told (when given) says so at once, a line each, naming the
// file: "<file>: <the damage>", "<file>: <the limit>".
QString content_file_refusal(const QString& path, bool subtitle, QString* told = nullptr);

// The first name "<folder><stem>_<program>_<n><extension>" for n = 0..last
// that names no file (nor a dangling link), or an empty text when all of them
// exist: no file is ever taken over.
QString free_numbered_path(const QString& folder, const QString& stem, int program_index, const QString& extension,
                           int last);
// The same for "Subtitle_<program>_<n>.rtf", n = 0..200.
QString free_subtitle_path(const QString& folder, int program_index);
// Writes the empty document a new subtitle region starts with ("宋体" 12 pt)
// as RTF to a path that does not exist yet; false (nothing written) when it
// exists or cannot be written.
bool create_subtitle_file(const QString& path, QString* error = nullptr);

// Starts an item in `out` (its memory kept): header with the letter, the
// region's name field and a 32-byte block of zeros, to be filled once the
// content is written. Returns the block's offset.
qsizetype begin_item(QByteArray& out, char letter, const window_struct& region);

// The 16-byte record that opens a file's part of the page and subtitle items:
// 0xCC, effect, speed, alignment, rotation, stay (2 bytes), entry stay (2
// bytes), then `byte9` and six zeros.
QByteArray file_record(const file_struct& file, u8 byte9 = 0);

// What a two-byte size field holds, and the largest item file the program
// file's four-byte size field can describe.
constexpr int kMaxField16 = 0xFFFF;
constexpr qint64 kMaxItemBytes = 0xFFFFFFFFll;

// Shows "[ program ] 的 [ region ] " followed by the text.
void report_region(const window_struct& region, const QString& text);

// The content rectangle w' x h' must be at least 1 x 1 and fit the items'
// two-byte fields; otherwise the region is refused (reported).
bool content_size_fits(const window_struct& region);

// A content file that cannot be opened or read: reported with its path and
// the reader's `error` (the true reason: too much text, damaged, not a
// document, missing, no regular file), or, without one, the reason found
// from the file.
void report_unreadable(const window_struct& region, const QString& path, const QString& error = QString());
// A content file written without its content while the item goes on: logged
// in red as "[ program ] 的 [ region ] 无法打开文件 <path>: <reason>" and kept
// for the run's closing message (generation.h). `why` is the reader's
// reason: a document reader's, or the picture reader's "<path>: <reason>".
void note_content_not_written(const window_struct& region, const QString& path, const QString& why = QString());
// What reading the document at `path` left to tell (richtext::documentNotes:
// the file read only in part, each picture that could not be read, the
// budget's making its pictures smaller): logged in red as content lines are,
// and kept for the run's closing message.
void note_document_notes(const window_struct& region, QTextDocument* doc, const QString& path);
// Whether the document loaded from `path` holds no more characters than a
// region can send (`limit`, text_limits.h); otherwise the region is refused
// with the program, the region, the file, its characters and the limit.
bool text_fits_region(const window_struct& region, const QString& path, const QTextDocument* doc, qsizetype limit);
// Content that needs more than a field of the item can hold; `what` in the
// windows' language.
void report_too_large(const window_struct& region, const QString& what, qint64 value, qint64 limit);
// The item's size, as every item writer names it there.
inline constexpr message_text kProgramFileSize{"ProgramFileSize", "program file size", u"节目文件大小"};

}  // namespace render
