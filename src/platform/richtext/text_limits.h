#pragma once
// How much text a region can ever send, and how much text the program reads
// from a file at all.
//
// A program reaches the controller as one bundle of at most 131072 bytes,
// every item in it:
// - a subtitle item spends a 16-byte record on every character, the
//   character's bitmap coming on top, so a subtitle of more than
//   131072 / 16 = 8192 characters can never be sent;
// - a page item spends at least one bit on every pixel of every page, so
//   the pages of a program hold at most 131072 x 8 = 1,048,576 pixels; a
//   character anyone can read there takes a cell of at least 4 x 4 pixels
//   (the smallest pixel fonts draw letters in 3 x 3 with a pixel between
//   them), so a document of more than 1,048,576 / 16 = 65,536 characters
//   can never be read whole on the screen.
// A paste or a drop into a text box, a file inserted or a sheet imported
// takes no more than that, and Preview, Send and USB refuse a region whose
// document holds more. Typing may go past it, up to what the program reads:
// every road by which text comes into a document stops there, so that what
// the operator wrote always opens again, to be shortened.
//
// Reading a file (the program's own documents and subtitles, and files from
// elsewhere) is bounded only against memory and time, far above what a
// region sends: 262,144 characters, four documents' or 32 subtitles' worth.
// At this bound a key in the editor or the subtitle box costs what Qt's own
// text box costs (under a millisecond in lines, a tenth of a second in one
// paragraph); the save, the page count and the preview, which grow with the
// text, follow once the typing pauses (0.3 to 0.9 s here, bench_typing), and
// opening takes about a tenth of a second (bench_long_text).
//
// Characters are UTF-16 code units, a paragraph's end counting as one, the
// last paragraph's end not counted, as documentCharacters counts them: the
// readers count every paragraph's end as they go and allow the last one
// over the limit. A refusal says "more text than a region can send: at most
// <limit> characters" (plat::kTooMuchText) or, for a file past the reading
// bound, "more text than the program opens" (plat::kTooMuchTextToOpen), in
// the language of the windows.
#include <QString>

class QTextDocument;

namespace richtext {

constexpr qsizetype kMaxSubtitleCharacters = 131072 / 16;
constexpr qsizetype kMaxDocumentCharacters = qsizetype(131072) * 8 / 16;
constexpr qsizetype kMaxOpenCharacters = 4 * kMaxDocumentCharacters;

// The refusal of text past a limit: what a region can send, or, for
// kMaxOpenCharacters, tooMuchTextToOpen.
QString tooMuchText(qsizetype limit);
QString tooMuchTextToOpen();

// The characters a document holds, as counted above.
qsizetype documentCharacters(const QTextDocument* doc);

// Of `limit`, what is left for text that goes into `doc` in place of
// `replaced` characters (a selection): never below 0.
qsizetype charactersLeft(const QTextDocument* doc, qsizetype limit, qsizetype replaced = 0);

// What a reader that counts every paragraph's end, the last included, may
// count for a document within `limit` (-1: any).
constexpr qsizetype readerBudget(qsizetype limit) { return limit < 0 ? -1 : limit + 1; }

}  // namespace richtext
