/*
 * Sets up QTextDocument instances for the rich text editor and keeps editor-specific data in
 * format properties and dynamic document properties. setupDocument gives a document zero margins,
 * the default font and wrap mode, and object handlers for horizontal lines and pictures. The
 * helpers after it read and write line, table and cell attributes as custom properties alongside
 * Qt's own. characterWalk flattens a document into one CharInfo for each visible character, with
 * paragraph ends as '\r', and plainText turns that list back into a string.
 */
#include "platform/richtext/document.h"

#include "platform/gfx/fonts.h"
#include "platform/picture/picture_reader.h"
#include "platform/richtext/hr_object.h"
#include "platform/richtext/picture_store.h"
#include "platform/richtext/pictures.h"

#include <QAbstractTextDocumentLayout>
#include <QCryptographicHash>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextFrame>
#include <QUrl>

namespace richtext {

namespace {

// Names of dynamic properties on the document: one marks that the one-time defaults were applied,
// the other holds a pending damage message.
const char* kSetUp = "richtext_setup";
const char* kDamage = "richtext_damage";

// One handler of each kind is created on first use, shared by every document and kept for the rest
// of the process.
HorizontalLineHandler* lineHandler() {
    static HorizontalLineHandler* handler = new HorizontalLineHandler;
    return handler;
}

PictureObjectHandler* pictureHandler() {
    static PictureObjectHandler* handler = new PictureObjectHandler;
    return handler;
}

}  // namespace

// Takes the document's text width, or 100 when no width is set, and makes the height the line
// width plus 4. Example: width 3 on a document 400 wide gives 400 by 7.
QSizeF HorizontalLineHandler::intrinsicSize(QTextDocument* doc, int, const QTextFormat& format) {
    const int w = std::max(1, format.intProperty(LineWidth));
    const qreal width = doc->textWidth() > 0 ? doc->textWidth() : 100;
    return QSizeF(width, w + 4);
}

void HorizontalLineHandler::drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int,
                                       const QTextFormat& format) {
    // Uses the line's own colour property when it has one, and otherwise the foreground of
    // normalTextFormat.
    const int w = std::max(1, format.intProperty(LineWidth));
    const std::optional<plat::WinColor> own = horizontalLineColour(format);
    const QColor colour = own ? plat::toQColor(*own) : normalTextFormat().foreground().color();
    // Centres the rule vertically: in a rect 7 high, a width of 3 puts its top 2 below rect.top.
    const int top = int(rect.top()) + (int(rect.height()) - w) / 2;
    painter->fillRect(QRect(int(rect.left()), top, int(rect.width()), w), colour);
}

// With no inner_, a picture takes no space and draws nothing.
QSizeF PictureHandler::intrinsicSize(QTextDocument* doc, int pos, const QTextFormat& format) {
    return inner_ ? inner_->intrinsicSize(doc, pos, format) : QSizeF();
}

void PictureHandler::drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int pos,
                                const QTextFormat& format) {
    if (!inner_) return;
    painter->save();
    // Draws moved up by shift; save and restore keep the translation from carrying over to later
    // drawing.
    painter->translate(0, -shift);
    inner_->drawObject(painter, rect, doc, pos, format);
    painter->restore();
}

// May run again on the same document: margins and handlers are set on every call, while the
// default font and wrap mode are set only on the first, marked by kSetUp, so later changes to them
// survive.
void setupDocument(QTextDocument* doc) {
    gfx::setupFonts();
    doc->setDocumentMargin(0);
    QTextFrameFormat root = doc->rootFrame()->frameFormat();
    if (root.margin() != 0 || root.padding() != 0) {
        root.setMargin(0);
        root.setPadding(0);
        doc->rootFrame()->setFrameFormat(root);
    }
    if (!doc->property(kSetUp).toBool()) {
        QFont f;
        f.setFamilies({QStringLiteral("宋体")});
        f.setPointSize(12);
        f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
        f.setKerning(false);
        f.setHintingPreference(QFont::PreferFullHinting);
        doc->setDefaultFont(f);
        QTextOption opt = doc->defaultTextOption();
        opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        doc->setDefaultTextOption(opt);
        doc->setProperty(kSetUp, true);
    }
    gfx::ensureSubstitution(QStringLiteral("宋体"));
    doc->documentLayout()->registerHandler(HorizontalLineObject, lineHandler());
    // The paginator wraps whatever handles pictures; it is ours from the start.
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    // The image handler's type is checked so that a PictureHandler already registered is left in
    // place.
    if (!qobject_cast<PictureHandler*>(dynamic_cast<QObject*>(layout->handlerForObject(QTextFormat::ImageObject))))
        layout->registerHandler(QTextFormat::ImageObject, pictureHandler());
}

// Goes through every character format in the document and asks gfx for a substitution of each
// family it names, so fonts that only imported text uses are covered too.
void mapDocumentFonts(const QTextDocument* doc) {
    for (const QTextFormat& f : doc->allFormats())
        if (f.isCharFormat())
            for (const QString& fam : f.toCharFormat().fontFamilies().toStringList()) gfx::ensureSubstitution(fam);
}

// The editor's default character format: the default family at 12 points with a red foreground;
// horizontal lines and new table cells use it too.
QTextCharFormat normalTextFormat() {
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("宋体")});
    f.setFontPointSize(12);
    f.setForeground(QColor(255, 0, 0));
    return f;
}

// Empties the document and its picture store, applies the setup again, and clears the background
// and any pending damage note.
void clearDocument(QTextDocument* doc) {
    doc->clear();
    if (PictureStore* store = pictureStore(doc)) delete store;
    setupDocument(doc);
    setBackgroundColour(doc, std::nullopt);
    noteDocumentDamage(doc, QString());
}

// An empty reason removes the property, so takeDocumentDamage then gives an empty string.
void noteDocumentDamage(QTextDocument* doc, const QString& why) {
    doc->setProperty(kDamage, why.isEmpty() ? QVariant() : QVariant(why));
}

// Reads and clears the note in one call, so each note is reported once.
QString takeDocumentDamage(QTextDocument* doc) {
    const QString why = doc->property(kDamage).toString();
    doc->setProperty(kDamage, QVariant());
    return why;
}

void setBackgroundColour(QTextDocument* doc, std::optional<plat::WinColor> colour) {
    QTextFrameFormat f = doc->rootFrame()->frameFormat();
    if (colour)
        f.setBackground(plat::toQColor(*colour));
    else
        f.clearBackground();
    doc->rootFrame()->setFrameFormat(f);
}

// A brush of style NoBrush counts as no background, the same as a missing property.
std::optional<plat::WinColor> backgroundColour(const QTextDocument* doc) {
    const QTextFrameFormat f = doc->rootFrame()->frameFormat();
    if (!f.hasProperty(QTextFormat::BackgroundBrush) || f.background().style() == Qt::NoBrush) return std::nullopt;
    return plat::fromQColor(f.background().color());
}

// The colour is stored only when one is given, so horizontalLineColour can tell a missing colour
// from any value; the width is at least 1.
QTextCharFormat horizontalLineFormat(std::optional<plat::WinColor> colour, int width) {
    QTextCharFormat f;
    f.setObjectType(HorizontalLineObject);
    if (colour) f.setProperty(LineColour, uint(*colour));
    f.setProperty(LineWidth, std::max(1, width));
    return f;
}

std::optional<plat::WinColor> horizontalLineColour(const QTextFormat& format) {
    if (!format.hasProperty(LineColour)) return std::nullopt;
    return plat::WinColor(format.property(LineColour).toUInt());
}

bool isHorizontalLine(const QTextFormat& format) {
    return format.isCharFormat() && format.objectType() == HorizontalLineObject;
}

// Gives the line a paragraph of its own: a new block goes before it unless the cursor is at a
// block start, and one always goes after it.
void insertHorizontalLine(QTextCursor& cursor, std::optional<plat::WinColor> colour, int width) {
    if (cursor.positionInBlock() > 0) cursor.insertBlock();
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), horizontalLineFormat(colour, width));
    cursor.insertBlock();
}

// Zero or less and 100 both mean single spacing; the properties are removed instead of storing 100
// percent.
void setLineSpacing(QTextBlockFormat& format, int percent) {
    if (percent <= 0 || percent == 100) {
        format.clearProperty(QTextFormat::LineHeight);
        format.clearProperty(QTextFormat::LineHeightType);
        return;
    }
    format.setLineHeight(percent, QTextBlockFormat::ProportionalHeight);
}

// Any other line height type reads as 100.
int lineSpacing(const QTextBlockFormat& format) {
    if (format.lineHeightType() == QTextBlockFormat::ProportionalHeight) return int(format.lineHeight());
    return 100;
}

// bestWidth is also stored as a property. A negative value means a percentage capped at 100, a
// positive one a fixed length, and 0 leaves the width automatic; for example, -150 gives 100
// percent.
QTextTableFormat editorTableFormat(int bestWidth) {
    QTextTableFormat tf;
    tf.setBorderCollapse(true);
    tf.setBorder(0);
    tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    tf.setCellPadding(0);
    tf.setCellSpacing(0);
    tf.setMargin(0);
    tf.setBackground(Qt::black);
    tf.setProperty(TableBorderLightColour, uint(0xFAF1C9));
    tf.setProperty(TableBorderColour, uint(0xA98E10));
    tf.setProperty(CellBorderLightColour, uint(0));
    tf.setProperty(TableColour, uint(0));
    tf.setProperty(TableBestWidth, bestWidth);
    if (bestWidth < 0)
        tf.setWidth(QTextLength(QTextLength::PercentageLength, std::min(100, -bestWidth)));
    else if (bestWidth > 0)
        tf.setWidth(QTextLength(QTextLength::FixedLength, bestWidth));
    return tf;
}

QTextTable* insertEditorTable(QTextCursor& cursor, int rows, int columns, int bestWidth) {
    // One edit block: the layout follows once, not after every cell (which
    // grows with the square of the table), and undo takes the table as one.
    cursor.beginEditBlock();
    // Rows and columns are at least 1 each.
    QTextTable* t = cursor.insertTable(std::max(1, rows), std::max(1, columns), editorTableFormat(bestWidth));
    // Every new cell gets one format: red borders 1 pixel wide, and the
    // editor's normal text for what the operator types into it (a cell's
    // format is also its first paragraph's).
    QTextTableCell first = t->cellAt(0, 0);
    // The format built on the first cell is then copied to every cell.
    setCellBorderColour(first, 0x0000FF, 1);
    QTextCharFormat f = first.format();
    f.merge(normalTextFormat());
    for (int r = 0; r < t->rows(); ++r)
        for (int c = 0; c < t->columns(); ++c) t->cellAt(r, c).setFormat(f);
    cursor.endEditBlock();
    // The cursor is moved into the first cell after the edit block closes.
    cursor = t->cellAt(0, 0).firstCursorPosition();
    return t;
}

// The colour is kept both as a brush for Qt to draw and as a raw property, so cellBorderColour
// gives back exactly the value set.
void setCellBorderColour(QTextTableCell& cell, plat::WinColor colour, int width) {
    QTextTableCellFormat f = cell.format().toTableCellFormat();
    const QBrush b(plat::toQColor(colour));
    f.setBorder(width);
    f.setBorderBrush(b);
    f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    f.setProperty(CellBorderColour, uint(colour));
    cell.setFormat(f);
}

plat::WinColor cellBorderColour(const QTextTableCell& cell) {
    const QTextTableCellFormat f = cell.format().toTableCellFormat();
    if (f.hasProperty(CellBorderColour)) return plat::WinColor(f.property(CellBorderColour).toUInt());
    // Cells without the property fall back to the colour of the top border brush.
    return plat::fromQColor(f.topBorderBrush().color());
}

// Any value other than the three clears the property, which cellVAlign then reads back as Default.
void setCellVAlign(QTextTableCell& cell, VAlign align) {
    QTextCharFormat f = cell.format();
    switch (align) {
    case VAlign::Top:
        f.setVerticalAlignment(QTextCharFormat::AlignTop);
        break;
    case VAlign::Middle:
        f.setVerticalAlignment(QTextCharFormat::AlignMiddle);
        break;
    case VAlign::Bottom:
        f.setVerticalAlignment(QTextCharFormat::AlignBottom);
        break;
    default:
        f.clearProperty(QTextFormat::TextVerticalAlignment);
        break;
    }
    cell.setFormat(f);
}

VAlign cellVAlign(const QTextTableCell& cell) {
    const QTextCharFormat f = cell.format();
    if (!f.hasProperty(QTextFormat::TextVerticalAlignment)) return VAlign::Default;
    switch (f.verticalAlignment()) {
    case QTextCharFormat::AlignTop:
        return VAlign::Top;
    case QTextCharFormat::AlignMiddle:
        return VAlign::Middle;
    case QTextCharFormat::AlignBottom:
        return VAlign::Bottom;
    default:
        return VAlign::Default;
    }
}

void setCellBestSize(QTextTableCell& cell, int width, int height) {
    QTextCharFormat f = cell.format();
    f.setProperty(CellBestWidth, width);
    f.setProperty(CellBestHeight, height);
    cell.setFormat(f);
}

// Each attribute comes from the format when it sets that property, and otherwise from the
// document's default font; the colour falls back to defaultColour. Pixel sizes convert to points
// at 96 per inch with rounding: 16 px gives (16 * 72 + 48) / 96 = 12.
CharInfo charInfo(const QTextDocument* doc, const QTextCharFormat& f, plat::WinColor defaultColour) {
    const QFont def = doc->defaultFont();
    CharInfo ci;
    const QStringList fams = f.hasProperty(QTextFormat::FontFamilies) ? f.fontFamilies().toStringList() : QStringList();
    ci.fontName = !fams.isEmpty() ? fams.first() : def.families().value(0, def.family());
    if (f.hasProperty(QTextFormat::FontPointSize))
        ci.size = qRound(f.fontPointSize());
    else if (f.hasProperty(QTextFormat::FontPixelSize))
        ci.size = (f.intProperty(QTextFormat::FontPixelSize) * 72 + 48) / 96;
    else
        ci.size = def.pointSize() > 0 ? def.pointSize() : 12;
    // Bold means a weight of DemiBold or more.
    ci.bold = f.hasProperty(QTextFormat::FontWeight) ? f.fontWeight() >= QFont::DemiBold : def.bold();
    ci.italic = f.hasProperty(QTextFormat::FontItalic) ? f.fontItalic() : def.italic();
    ci.underline = (f.hasProperty(QTextFormat::FontUnderline) || f.hasProperty(QTextFormat::TextUnderlineStyle))
                       ? f.fontUnderline()
                       : def.underline();
    ci.colour = (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
                    ? plat::fromQColor(f.foreground().color())
                    : defaultColour;
    return ci;
}

// Object replacement characters are skipped, so pictures and horizontal lines add nothing; line
// separators, LF and CR inside a block become '\r', like paragraph ends.
std::vector<CharInfo> characterWalk(const QTextDocument* doc, plat::WinColor defaultColour) {
    std::vector<CharInfo> out;
    bool first = true;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (!first) {
            // The paragraph end carries the format of the text before it.
            QTextBlock prev = b.previous();
            // Starts from the block's format and takes the format of the last fragment that is not
            // a horizontal line, so an empty paragraph uses the block format and one ending in a
            // rule uses the text before it.
            QTextCharFormat endFormat = prev.charFormat();
            for (auto it = prev.begin(); !it.atEnd(); ++it)
                if (it.fragment().isValid() && !isHorizontalLine(it.fragment().charFormat()))
                    endFormat = it.fragment().charFormat();
            CharInfo ci = charInfo(doc, endFormat, defaultColour);
            ci.ch = u'\r';
            out.push_back(ci);
        }
        first = false;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid()) continue;
            const QTextCharFormat f = frag.charFormat();
            const CharInfo base = charInfo(doc, f, defaultColour);
            for (QChar c : frag.text()) {
                if (c == QChar::ObjectReplacementCharacter) continue;
                CharInfo ci = base;
                ci.ch = (c == QChar::LineSeparator || c == u'\n' || c == u'\r') ? u'\r' : c.unicode();
                out.push_back(ci);
            }
        }
    }
    return out;
}

// Each ch is one UTF-16 unit, so the string has exactly one unit per entry.
QString plainText(const std::vector<CharInfo>& chars) {
    QString s;
    s.reserve(int(chars.size()));
    for (const CharInfo& c : chars) s += QChar(c.ch);
    return s;
}

}  // namespace richtext
