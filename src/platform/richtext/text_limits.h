#pragma once
// How much text a region can ever send, and so how much a text box takes
// from a paste or a drop and how much text a document may hold when a file
// is opened. A program reaches the controller as one bundle of at most
// 131072 bytes, every item in it:
// - a subtitle item spends a 16-byte record on every character, the
//   character's bitmap coming on top, so a subtitle of more than
//   131072 / 16 = 8192 characters can never be sent;
// - a page item spends at least one bit on every pixel of every page, so
//   the pages of a program hold at most 131072 x 8 = 1,048,576 pixels; a
//   character anyone can read there takes a cell of at least 4 x 4 pixels
//   (the smallest pixel fonts draw letters in 3 x 3 with a pixel between
//   them), so a document of more than 1,048,576 / 16 = 65,536 characters
//   can never be read whole on the screen. The editor lays its document out
//   again at every edit: that many stay quick to edit, sixteen times as many
//   did not (seconds a key).
// Characters are UTF-16 code units, a paragraph's end counting as one, as
// QTextDocument counts them. A refusal says "more text than a region can
// send: at most <limit> characters" (plat::kTooMuchText), in the language of
// the windows.
#include <QString>

class QTextDocument;

namespace richtext {

constexpr qsizetype kMaxSubtitleCharacters = 131072 / 16;
constexpr qsizetype kMaxDocumentCharacters = qsizetype(131072) * 8 / 16;

// The refusal's text for a limit.
QString tooMuchText(qsizetype limit);

// The characters a document holds, as counted above.
qsizetype documentCharacters(const QTextDocument* doc);

// Of `limit`, what is left for text that goes into `doc` in place of
// `replaced` characters (a selection): never below 0.
qsizetype charactersLeft(const QTextDocument* doc, qsizetype limit, qsizetype replaced = 0);

}  // namespace richtext
