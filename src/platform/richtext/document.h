#pragma once
// The rich-text documents of text items, held in a QTextDocument: document
// set-up (margins 0, the editor's default font, glyphs without antialiasing),
// pictures kept as their encoded bytes, horizontal lines, the table style and
// cell properties of the editor, and the per-character walk that the
// subtitle writer and preview use.
#include "platform/colour.h"
#include "platform/picture/picture_reader.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <functional>
#include <optional>
#include <vector>

namespace richtext {

// Object type of a horizontal line and the user properties of this layer.
constexpr int HorizontalLineObject = QTextFormat::UserObject + 1;
enum Property : int {
    LineColour = QTextFormat::UserProperty + 1,  // WinColor of a horizontal line; none: normal text's
    LineWidth,                                   // its pen width in pixels
    CellBestWidth,                               // editor's best width/height of a cell (pixels)
    CellBestHeight,
    CellBorderColour,  // WinColor, the border colour of a cell
    TableBestWidth,    // negative: percent of the available width
    TableBorderColour,
    TableBorderLightColour,
    CellBorderLightColour,
    TableColour,
};

// The most table cells a document read from a file may hold, all tables
// together. Qt builds and lays out some 10 to 40 thousand cells a second
// (measured on 100 x 100, 1000 x 10 and 10000 x 1 tables), so a document at
// this limit still opens within a second.
constexpr int kMaxTableCells = 10'000;

// Prepares a document for this layer; safe to call again. Margins 0, default
// font "宋体" 12 pt without antialiasing, the horizontal-line handler.
void setupDocument(QTextDocument* doc);

// Makes every face name the document uses map to an installed font the way
// the canvas fonts do (the loaders call it; so does the paginator).
void mapDocumentFonts(const QTextDocument* doc);

// The editor's "Normal text" style: "宋体", 12 pt, red.
QTextCharFormat normalTextFormat();

// Empties the document, drops its background and pictures; keeps the set-up.
void clearDocument(QTextDocument* doc);

// Why the file last read into the document was read only in part (a
// damaged file, rtf.h), as the reader says it; cleared by clearDocument and
// by a read that goes well. Taking it clears it: it is told once.
void noteDocumentDamage(QTextDocument* doc, const QString& why);
QString takeDocumentDamage(QTextDocument* doc);

// The document background; none by default.
void setBackgroundColour(QTextDocument* doc, std::optional<plat::WinColor> colour);
std::optional<plat::WinColor> backgroundColour(const QTextDocument* doc);

// Pictures: kept in the document as their encoded bytes (PNG, JPEG, BMP, GIF,
// ...), which the writers write back as they came, with their own size and
// the picture as held for drawing (picture_store.h). Every picture is decoded
// by the picture reader child (platform/picture/picture_reader.h), never
// here. A document file's pictures come in unread, their size taken from
// their headers, and are read afterwards, within the room the budget of all
// documents' pictures leaves the document (picture_reading.h): off the
// window's thread (PictureReads) or at once (readPictures). Meanwhile, and for a picture that
// cannot be read, its place is laid out and stays empty. A picture above
// kMaxPictureSide a side or kMaxPicturePixels in all is not taken.
constexpr int kMaxPictureSide = 16384;
constexpr qint64 kMaxPicturePixels = qint64(64) * 1024 * 1024;

QString pictureName(const QByteArray& encoded);
// The size the picture's headers announce (PNG, GIF, JPEG, BMP; a TIFF's,
// an icon's and a PBM family picture's first page); invalid when they do not
// tell it, or claim more than their bytes hold.
QSize pictureExtent(const QByteArray& encoded);

// Why a picture is not shown, kept as the reason itself and put into words
// when told (text()), in the windows' language of that moment.
struct PictureRefusal {
    plat::picture_result result;  // how its read went
    // Past kMaxPictureSide or kMaxPicturePixels: result.natural is its size.
    bool beyondDocument = false;
    QString text() const;
    // Whether the refusal is the picture's own, and so holds for it
    // wherever it is shown (not time, the reader or a stop).
    bool picturesOwn() const { return beyondDocument || result.pictures_own(); }
};
// The refusal of a picture of this size, with its size and the limits;
// none when it is taken (or the size is unknown).
std::optional<PictureRefusal> pictureSizeRefusal(QSize natural);

// One picture read by the child: at `shown` (empty: at its own size).
struct ReadPicture {
    QImage image;            // ARGB32; null when it could not be read
    QSize natural;           // its own size, as far as it is known
    PictureRefusal refusal;  // how the read went; why, when there is no image
    // Why it could not be read, in the windows' language; empty when it was.
    QString why() const { return image.isNull() ? refusal.text() : QString(); }
};
ReadPicture readPicture(const QByteArray& encoded, QSize shown = QSize(),
                        const std::function<bool()>& goes_on = {});
// The picture at its own size; null with the reason in *why.
QImage decodePicture(const QByteArray& encoded, QString* why = nullptr);

// Adds a picture to be read later, laid out at `natural` meanwhile; returns
// its name.
QString addPendingPicture(QTextDocument* doc, const QByteArray& encoded, QSize natural);
// A picture of a document file: to be read later when its headers tell its
// size, otherwise read now; one beyond the limits or that cannot be read
// gets no name, and is noted among the document's refusals
// (pictureRefusals), or told in *refused when that is given.
QString addDocumentPicture(QTextDocument* doc, const QByteArray& encoded, PictureRefusal* refused = nullptr);
// Reads the picture now (what the document's room in the budget leaves of
// it is kept): its name, or an empty one with the reason in *why (in words)
// or *refused.
QString addPicture(QTextDocument* doc, const QByteArray& encoded, QString* why = nullptr);
QString addPicture(QTextDocument* doc, const QByteArray& encoded, PictureRefusal* refused);
// Adds a picture already read (as held by another document).
QString addPicture(QTextDocument* doc, const QByteArray& encoded, const QImage& held, QSize natural);
// A picture of `from` (read, or to be read) added to `to`: its name there,
// or an empty one for a name that is no picture of `from`.
QString copyPicture(const QTextDocument& from, const QString& name, QTextDocument* to);
// A picture left out while a document was read, for pictureRefusals.
void noteDroppedPicture(QTextDocument* doc, const PictureRefusal& why);
QByteArray pictureData(const QTextDocument* doc, const QString& name);
// A picture as held for drawing (at most its own size); null while it is
// not read, when it cannot be, and for a name that is not one of its
// pictures.
QImage pictureImage(const QTextDocument* doc, const QString& name);
// Its own size; invalid for a name that is not one of its pictures.
QSize pictureNaturalSize(const QTextDocument* doc, const QString& name);
// Inserts a picture at the cursor, at its own size or at width x height
// pixels; false with the reason in *why when it cannot be read.
bool insertPicture(QTextCursor& cursor, const QByteArray& encoded, int width = 0, int height = 0,
                   QString* why = nullptr);
// What readPictureFile refuses, or a picture that cannot be read, is refused
// ("<file>: <reason>").
bool insertPictureFile(QTextCursor& cursor, const QString& path, QString* error = nullptr);

// A horizontal line of the given width as a paragraph of its own. A line
// without a colour of its own is drawn in the colour of normal text.
void insertHorizontalLine(QTextCursor& cursor, std::optional<plat::WinColor> colour, int width = 1);
bool isHorizontalLine(const QTextFormat& format);
QTextCharFormat horizontalLineFormat(std::optional<plat::WinColor> colour, int width);
std::optional<plat::WinColor> horizontalLineColour(const QTextFormat& format);

// Paragraph line spacing in percent (100 = single).
void setLineSpacing(QTextBlockFormat& format, int percent);
int lineSpacing(const QTextBlockFormat& format);

// Tables in the editor's style (colour borders, cell borders red and 1 pixel
// wide, padding 0, table colour black). bestWidth < 0 is a percentage of the
// available width, > 0 pixels, 0 automatic.
QTextTableFormat editorTableFormat(int bestWidth);
QTextTable* insertEditorTable(QTextCursor& cursor, int rows, int columns, int bestWidth);
void setCellBorderColour(QTextTableCell& cell, plat::WinColor colour, int width = 1);
plat::WinColor cellBorderColour(const QTextTableCell& cell);
enum class VAlign { Default, Top, Middle, Bottom };
void setCellVAlign(QTextTableCell& cell, VAlign align);
VAlign cellVAlign(const QTextTableCell& cell);
void setCellBestSize(QTextTableCell& cell, int width, int height);

// One character of the document as the subtitle writer reads it.
struct CharInfo {
    char16_t ch = 0;
    QString fontName;
    int size = 12;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    plat::WinColor colour = 0;
};

// Every character in document order (table cells row by row); every
// paragraph end and line break becomes "\r" (none after the last paragraph).
// Pictures and horizontal lines are not characters. Text without a colour of
// its own takes defaultColour.
std::vector<CharInfo> characterWalk(const QTextDocument* doc, plat::WinColor defaultColour = 0);
QString plainText(const std::vector<CharInfo>& chars);

// The resolved face name, size and style of a character format.
CharInfo charInfo(const QTextDocument* doc, const QTextCharFormat& format, plat::WinColor defaultColour);

}  // namespace richtext
