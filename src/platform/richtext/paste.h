#pragma once
// What a paste or a drop brings into a text box, made fit for the box before
// any of it enters the box's document. Other programs put RTF (word
// processors), HTML (browsers, with styles, links, tables and pictures as
// "data:" or "file:" references), pictures (image/*), files (text/uri-list)
// or plain text (terminals) on the clipboard; Qt's text box would take the
// HTML as it is: faces we do not have, sizes in pixels (shown as size 1),
// black text, and pictures it fetches and decodes itself.
//
// Of the formats offered, RTF is read first, then HTML, pictures, files and
// plain text; a source that gives nothing (HTML holding only a picture of the
// web, say) passes to the next. The result is a clean document:
// - every character in a face of the font list (the first of its faces that
//   is listed, else the typing font), a size within the box's range (points,
//   pixels and HTML's relative sizes converted), bold, italic and underline,
//   and the palette colour nearest to its own (the typing colour when it has
//   none); links, backgrounds, lists and every other property are left out;
// - for the subtitle, text only: a table row becomes one line of its cells'
//   texts, pictures and horizontal lines are left out (and no picture is
//   decoded at all);
// - for the editor, paragraphs keep their alignment and line spacing (100 to
//   500 %), tables take the editor's style as long as the document stays
//   within richtext::kMaxTableCells (a table beyond that, or one inside a
//   cell, becomes lines), an HTML rule becomes a horizontal line, and each
//   picture whose bytes pass addPicture's checks comes with them; any other
//   picture is left out before a decoder sees it;
// - a file name is opened only once it is known to name a regular file
//   (plat::read_whole_file); one that names a folder, a FIFO, a device or a
//   socket is refused; a picture file (by its first bytes) goes into the
//   editor, any other file as the editor's insert reads it (documentKindOf,
//   text by the one rule of encodings), each document on a paragraph of its
//   own; each file that does not go in is named with its reason (the
//   subtitle names pictures: it takes text only);
// - text beyond maxCharacters (text_limits.h) is refused: RTF is read only
//   up to it, HTML more than 16 times as long passes to the plain text that
//   comes with it, plain text is measured before it is laid out, and the
//   clean document is measured again.
#include "platform/colour.h"
#include "platform/richtext/document.h"
#include "platform/richtext/text_document.h"

#include <QStringList>
#include <memory>
#include <vector>

class QMimeData;

namespace richtext {

enum class PasteTarget { Subtitle, Editor };

struct PasteRules {
    PasteTarget target = PasteTarget::Subtitle;
    QStringList fonts;                    // faces text may take; empty: gfx::fontListNames()
    std::vector<plat::WinColor> palette;  // colours text may take; empty: any
    CharInfo typing;                      // for text without a face, size or colour of its own
    int minSize = 1, maxSize = 256;       // points
    int tableCells = kMaxTableCells;      // cells the pasted tables may add (editor)
    qsizetype maxCharacters = -1;         // characters the paste may bring; -1: any
    qsizetype characterLimit = -1;        // the box's own limit, told in a refusal; -1: maxCharacters
};

// Whether the data holds something a paste would try (no source is read).
bool canPaste(const QMimeData& data, const PasteRules& rules);

// The data as a clean document for the target; null when nothing in it fits.
// *refusal tells the operator what was refused (text beyond the limit, each
// file that is no regular file, "<file>: <reason>"), one line each; empty
// when nothing was.
std::unique_ptr<TextDocument> pastedDocument(const QMimeData& data, const PasteRules& rules,
                                             QString* refusal = nullptr);

// Inserts a document at the cursor as one edit, its pictures first.
void insertDocument(QTextCursor& cursor, const QTextDocument& from);

// The selection as a document of its own, with its pictures (what a copy
// puts on the clipboard as RTF).
std::unique_ptr<TextDocument> selectedDocument(const QTextCursor& selection);

}  // namespace richtext
