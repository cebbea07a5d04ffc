#pragma once
// The file side of an image/text region's text documents, without widgets:
// naming and creating a new document in the "doc" folder, the name a "save
// as" stores, and the checks the image/text page makes on file paths.
//
// A new document never takes the name of a file that exists: numbers are
// tried from 0 up to kMaxDocumentNumber. Its file is written (atomically)
// before its file node is added; when either fails nothing is added and no
// new file is left behind.
#include <QString>

#include "platform/colour.h"

class QTextCursor;
struct screen_struct;

namespace render {

constexpr int kMaxDocumentNumber = 99'999;

// The first "<folder>txt_<program>_<n>.rvt" (folder ending in '/') that does
// not exist; empty when every number is taken.
QString new_document_path(const QString& folder, int program_index);

// Creates an empty ".rvt" document in `folder` (made when missing) for the
// screen's current program and adds it to the current region as its current
// file, with page 0 and the centred layout. False with *why set (the model's
// refusal, or the write's error) when nothing was added.
bool create_text_document(screen_struct* screen, const QString& folder, QString* path, QString* why);

// The name "save as" stores: `chosen` with ".rvt" appended unless it ends in
// exactly ".rvt" (so "notes.RVT" becomes "notes.RVT.rvt").
QString rvt_save_name(const QString& chosen);

// A GIF file by its extension as written: ".gif" or ".GIF" only.
bool is_gif_path(const QString& path);

// Whether the editor opens the file: ".rvt" or ".rtf" exactly.
bool is_editable_document(const QString& path);

// The text editor's "insert a file" filters, in their order from 1: our own
// document, RTF, text in its encoding (the one rule, plat::textFileEncoding),
// text in the system code page, UTF-16 text, text in the OEM code page.
extern const char kInsertFileFilter[];
// Inserts the file at the cursor as one edit, read as the file is
// (richtext::documentKindOf: the filter only narrowed the dialog's list), a
// text file in the encoding its filter names, else by the one rule; false
// with *error set (and the document as it was) when the file is no regular
// file, does not read or brings more than `max_characters` (-1: any;
// richtext::tooMuchText).
bool insert_document_file(QTextCursor& cursor, const QString& path, int filter, QString* error = nullptr,
                          qsizetype max_characters = -1);

// The item of a colour combo of `item_count` palette items (1, 3 or 7, the
// palette row of that size) that shows the colour; 0 for one not there.
int palette_item_of(plat::WinColor colour, int item_count);
// The colour of item `index` of such a combo.
plat::WinColor palette_item_colour(int index, int item_count);

// Line spacing in percent as the editor shows it: 150 gives "1.5".
QString line_spacing_text(int percent);

}  // namespace render
