#include "platform/richtext/rvt.h"

#include "platform/atomic_file.h"
#include "platform/file_failure.h"
#include "platform/gfx/fonts.h"
#include "platform/richtext/document.h"
#include "platform/richtext/files.h"
#include "platform/richtext/picture_store.h"
#include "platform/richtext/rvt_stream.h"
#include "platform/richtext/text_limits.h"

#include <QDataStream>
#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

namespace richtext {

namespace {

const QByteArray kMagic("LEDRVT\r\n", 8);
constexpr auto kStreamVersion = QDataStream::Qt_6_0;
enum Tag : quint8 { TagBlock = 1, TagTable = 2, TagFrame = 3, TagEnd = 0 };

void writeItems(QDataStream& out, QTextFrame::iterator it, QTextFrame::iterator end);

// A format as the file keeps it: without what only this document knows (the
// index of the table a cell belongs to, which the reader drops and Qt gives
// anew) or what says nothing (no column widths): so that a document read
// and saved unchanged writes the same bytes.
QTextFormat kept(QTextFormat f) {
    f.clearProperty(QTextFormat::ObjectIndex);
    if (f.hasProperty(QTextFormat::TableColumnWidthConstraints) &&
        f.lengthVectorProperty(QTextFormat::TableColumnWidthConstraints).isEmpty())
        f.clearProperty(QTextFormat::TableColumnWidthConstraints);
    return f;
}

void writeBlock(QDataStream& out, const QTextBlock& b) {
    out << quint8(TagBlock) << kept(b.blockFormat()) << kept(b.charFormat());
    quint32 n = 0;
    for (auto it = b.begin(); !it.atEnd(); ++it)
        if (it.fragment().isValid()) ++n;
    out << n;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (!f.isValid()) continue;
        out << f.text() << kept(f.charFormat());
    }
}

void writeTable(QDataStream& out, QTextTable* t) {
    out << quint8(TagTable) << kept(t->format()) << qint32(t->rows()) << qint32(t->columns());
    std::vector<QTextTableCell> cells;
    for (int r = 0; r < t->rows(); ++r)
        for (int c = 0; c < t->columns(); ++c) {
            QTextTableCell cell = t->cellAt(r, c);
            if (cell.row() == r && cell.column() == c) cells.push_back(cell);
        }
    out << quint32(cells.size());
    for (const QTextTableCell& cell : cells) {
        out << qint32(cell.row()) << qint32(cell.column()) << qint32(cell.rowSpan()) << qint32(cell.columnSpan())
            << kept(cell.format());
        writeItems(out, cell.begin(), cell.end());
    }
}

void writeItems(QDataStream& out, QTextFrame::iterator it, QTextFrame::iterator end) {
    for (; it != end && !it.atEnd(); ++it) {
        if (QTextFrame* child = it.currentFrame()) {
            if (auto* t = qobject_cast<QTextTable*>(child)) {
                writeTable(out, t);
            } else {
                out << quint8(TagFrame) << kept(child->frameFormat());
                writeItems(out, child->begin(), child->end());
            }
        } else if (it.currentBlock().isValid()) {
            writeBlock(out, it.currentBlock());
        }
    }
    out << quint8(TagEnd);
}

// Reading parses the whole file into items first, checking every format,
// count and span, and builds the document only from a complete parse: a
// damaged file fails before Qt sees any of it.
struct Item;

struct Fragment {
    QString text;
    QTextCharFormat format;
};

struct Cell {
    int row = 0, column = 0, rowSpan = 1, columnSpan = 1;
    QTextCharFormat format;
    std::vector<Item> items;
};

struct Item {
    Tag tag = TagEnd;
    QTextFormat format;  // of the block, table or frame
    QTextCharFormat blockChar;
    std::vector<Fragment> fragments;
    int rows = 0, columns = 0;
    std::vector<Cell> cells;
    std::vector<Item> children;  // of a frame
};

struct Parsed {
    QFont font;
    bool hasFont = false;
    double margin = 0;
    QTextFrameFormat root;
    std::vector<QByteArray> pictures;
    std::vector<Item> items;
};

constexpr int kMaxDepth = 32;
constexpr double kMaxMargin = 16384;

class Parser {
public:
    Parser(const QByteArray& bytes, qsizetype maxCharacters)
        : in_(bytes), textBudget_(readerBudget(maxCharacters)), limit_(maxCharacters) {
        in_.skip(kMagic.size());
    }

    bool parse(Parsed* out, QString* error) {
        const quint16 version = in_.u16();
        if (in_.ok() && (version < 1 || version > kRvtVersion)) {
            *error = plat::system_reason(plat::kRvtVersion).arg(version);
            return false;
        }
        const QString font = in_.str();
        const double margin = in_.f64();
        const std::optional<QTextFormat> root = rvt::readFormat(in_, rvt::FormatKind::Frame, pictureNames_);
        const quint32 pictures = in_.u32();
        if (!root || !in_.fits(pictures, 8) || font.size() > 1024 || !std::isfinite(margin)) return false;
        out->margin = std::clamp(margin, 0.0, kMaxMargin);
        out->root = root->toFrameFormat();
        out->hasFont = out->font.fromString(font);
        if (out->font.pointSizeF() > 1638) out->font.setPointSizeF(1638);
        if (out->font.pixelSize() > 2184) out->font.setPixelSize(2184);
        for (quint32 i = 0; i < pictures; ++i) {
            in_.str();  // the name is the hash of the bytes, so it comes back the same
            QByteArray data = in_.bytes();
            if (!in_.ok()) return false;
            pictureNames_.insert(pictureName(data));
            out->pictures.push_back(std::move(data));
        }
        if (items(out->items, 0) && in_.left() == 0) return true;
        if (!refusal_.isEmpty()) *error = refusal_;
        return false;
    }

private:
    bool items(std::vector<Item>& out, int depth) {
        if (depth > kMaxDepth) return false;
        for (;;) {
            const quint8 tag = in_.u8();
            if (!in_.ok()) return false;
            if (tag == TagEnd) return true;
            Item item;
            item.tag = Tag(tag);
            bool ok = false;
            if (tag == TagBlock) ok = block(item);
            if (tag == TagTable) ok = table(item, depth);
            if (tag == TagFrame) ok = frame(item, depth);
            if (!ok) return false;
            out.push_back(std::move(item));
        }
    }

    bool block(Item& item) {
        const auto bf = rvt::readFormat(in_, rvt::FormatKind::Block, pictureNames_);
        const auto bcf = rvt::readFormat(in_, rvt::FormatKind::Char, pictureNames_);
        const quint32 n = in_.u32();
        if (!bf || !bcf || !in_.fits(n, 12)) return false;
        item.format = *bf;
        item.blockChar = bcf->toCharFormat();
        if (!spend(1)) return false;  // the paragraph's end
        item.fragments.reserve(n);
        for (quint32 i = 0; i < n; ++i) {
            QString text = in_.str();
            const auto cf = rvt::readFormat(in_, rvt::FormatKind::Char, pictureNames_);
            if (!cf || !spend(text.size())) return false;
            item.fragments.push_back({std::move(text), cf->toCharFormat()});
        }
        return true;
    }

    // Every cell lies inside its table and covers only cells no other cell
    // covers; the spans come from here, never from the cell's format.
    bool table(Item& item, int depth) {
        const auto tf = rvt::readFormat(in_, rvt::FormatKind::Table, pictureNames_);
        const qint32 rows = in_.i32(), cols = in_.i32();
        const quint32 n = in_.u32();
        if (!tf || rows < 1 || cols < 1 || qint64(rows) * cols > cellBudget_ || n > quint64(rows) * quint64(cols) ||
            !in_.fits(n, 21))
            return false;
        cellBudget_ -= qint64(rows) * cols;
        QTextTableFormat format = tf->toTableFormat();
        QList<QTextLength> widths = format.columnWidthConstraints();
        if (widths.size() > cols) format.setColumnWidthConstraints(widths.mid(0, cols));
        if (format.headerRowCount() > rows) format.setHeaderRowCount(rows);
        item.format = format;
        item.rows = rows;
        item.columns = cols;
        std::vector<bool> covered(size_t(rows) * size_t(cols));
        for (quint32 i = 0; i < n; ++i) {
            Cell cell;
            cell.row = in_.i32();
            cell.column = in_.i32();
            cell.rowSpan = in_.i32();
            cell.columnSpan = in_.i32();
            const auto cf = rvt::readFormat(in_, rvt::FormatKind::Cell, pictureNames_);
            if (!cf || cell.row < 0 || cell.column < 0 || cell.rowSpan < 1 || cell.columnSpan < 1 || cell.row >= rows ||
                cell.column >= cols || cell.rowSpan > rows - cell.row || cell.columnSpan > cols - cell.column)
                return false;
            for (int r = cell.row; r < cell.row + cell.rowSpan; ++r)
                for (int c = cell.column; c < cell.column + cell.columnSpan; ++c) {
                    const size_t at = size_t(r) * size_t(cols) + size_t(c);
                    if (covered[at]) return false;
                    covered[at] = true;
                }
            cell.format = cf->toCharFormat();
            if (!items(cell.items, depth + 1)) return false;
            item.cells.push_back(std::move(cell));
        }
        return true;
    }

    bool frame(Item& item, int depth) {
        const auto ff = rvt::readFormat(in_, rvt::FormatKind::Frame, pictureNames_);
        if (!ff) return false;
        item.format = *ff;
        return items(item.children, depth + 1);
    }

    rvt::In in_;
    QSet<QString> pictureNames_;
    qint64 cellBudget_ = kMaxTableCells;
    // Text beyond the limit ends the parse (-1: any). Every block spends its
    // paragraph's end, the last one too, which the budget holds over the limit.
    bool spend(qsizetype characters) {
        if (textBudget_ < 0) return true;
        if ((textBudget_ -= characters) >= 0) return true;
        refusal_ = tooMuchText(limit_);
        return false;
    }
    qsizetype textBudget_;
    const qsizetype limit_;
    QString refusal_;
};

// The cursor stands in an empty block that the first block item reuses;
// every further block item opens a new block. A table or frame leaves the
// cursor in the block Qt puts after it, which the next block reuses.
// In a table cell, the char format of the first block is the cell's format:
// it gets the cell's checked spans.
void build(QTextCursor& cursor, const std::vector<Item>& items, const Cell* cell = nullptr) {
    bool reuse = true;
    for (const Item& item : items) {
        switch (item.tag) {
        case TagBlock:
            if (reuse) {
                QTextCharFormat blockChar = item.blockChar;
                if (cell && &item == &items.front()) {
                    blockChar.setTableCellRowSpan(cell->rowSpan);
                    blockChar.setTableCellColumnSpan(cell->columnSpan);
                }
                cursor.setBlockFormat(item.format.toBlockFormat());
                cursor.setBlockCharFormat(blockChar);
            } else {
                cursor.insertBlock(item.format.toBlockFormat(), item.blockChar);
            }
            for (const Fragment& f : item.fragments) {
                for (const QString& fam : f.format.fontFamilies().toStringList()) gfx::ensureSubstitution(fam);
                cursor.insertText(f.text, f.format);
            }
            reuse = false;
            break;
        case TagTable: {
            QTextTable* t = cursor.insertTable(item.rows, item.columns, item.format.toTableFormat());
            for (const Cell& c : item.cells) {
                if (c.rowSpan > 1 || c.columnSpan > 1) t->mergeCells(c.row, c.column, c.rowSpan, c.columnSpan);
                // A cell's format carries its spans into Qt: they are the ones
                // checked against the table, never the file's.
                QTextCharFormat format = c.format;
                format.setTableCellRowSpan(c.rowSpan);
                format.setTableCellColumnSpan(c.columnSpan);
                QTextTableCell cell = t->cellAt(c.row, c.column);
                cell.setFormat(format);
                QTextCursor cc = cell.firstCursorPosition();
                build(cc, c.items, &c);
            }
            cursor = t->lastCursorPosition();
            cursor.movePosition(QTextCursor::NextBlock);
            reuse = true;
            break;
        }
        case TagFrame: {
            QTextFrame* f = cursor.insertFrame(item.format.toFrameFormat());
            QTextCursor fc = f->firstCursorPosition();
            build(fc, item.children);
            cursor = f->lastCursorPosition();
            cursor.movePosition(QTextCursor::NextBlock);
            reuse = true;
            break;
        }
        case TagEnd:
            break;
        }
    }
}

bool fail(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

bool parse(const QByteArray& bytes, Parsed* out, QString* error, qsizetype maxCharacters) {
    if (!bytes.startsWith(kMagic)) return fail(error, plat::system_reason(plat::kNotRvt));
    QString why;
    if (!Parser(bytes, maxCharacters).parse(out, &why))
        return fail(error, why.isEmpty() ? plat::system_reason(plat::kDamagedDocument) : why);
    return true;
}

// Pictures, then the items in one edit block: the layout follows once at
// the end, not after every piece (which would grow with the square of a
// large table).
void fill(QTextCursor& cursor, const Parsed& parsed) {
    QTextDocument* doc = cursor.document();
    beginPictureIntake(doc);
    std::map<QString, PictureRefusal> left;
    for (const QByteArray& data : parsed.pictures) {
        PictureRefusal why;
        if (addDocumentPicture(doc, data, &why).isEmpty()) left.emplace(pictureName(data), why);
    }
    const int from = cursor.position();
    cursor.beginEditBlock();
    build(cursor, parsed.items);
    cursor.endEditBlock();
    // Pictures are counted where they stand in the text.
    placePictures(doc, from, cursor.position(), left);
    mapDocumentFonts(doc);
}

}  // namespace

QByteArray saveRvt(const QTextDocument* doc) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    out.writeRawData(kMagic.constData(), kMagic.size());
    out << quint16(kRvtVersion);
    out << doc->defaultFont().toString() << doc->documentMargin() << QTextFormat(doc->rootFrame()->frameFormat());
    // Pictures the text refers to, by name: not every picture format the
    // document has known (one undone, or refused, stays among them).
    QStringList names;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat()) continue;
            const QString n = f.toImageFormat().name();
            if (!names.contains(n) && !pictureData(doc, n).isEmpty()) names << n;
        }
    names.sort();
    out << quint32(names.size());
    for (const QString& n : names) out << n << pictureData(doc, n);
    writeItems(out, doc->rootFrame()->begin(), doc->rootFrame()->end());
    return bytes;
}

bool loadRvt(QTextDocument* doc, const QByteArray& bytes, QString* error, qsizetype maxCharacters) {
    setupDocument(doc);
    Parsed parsed;
    if (!parse(bytes, &parsed, error, maxCharacters)) return false;
    clearDocument(doc);
    if (parsed.hasFont) {
        QFont f = parsed.font;
        f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
        doc->setDefaultFont(f);
    }
    doc->setDocumentMargin(parsed.margin);
    doc->rootFrame()->setFrameFormat(parsed.root);
    QTextCursor cursor(doc);
    doc->setUndoRedoEnabled(false);
    fill(cursor, parsed);
    doc->setUndoRedoEnabled(true);
    doc->setModified(false);
    return true;
}

bool insertRvt(QTextCursor& cursor, const QByteArray& bytes, QString* error, qsizetype maxCharacters) {
    Parsed parsed;
    if (!parse(bytes, &parsed, error, maxCharacters)) return false;
    cursor.beginEditBlock();
    fill(cursor, parsed);
    cursor.endEditBlock();
    return true;
}

bool looksLikeRvt(const QByteArray& head) { return head.startsWith(kMagic); }

bool saveRvtFile(const QTextDocument* doc, const QString& path, QString* error) {
    return plat::write_file_atomically(path, saveRvt(doc), error);
}

bool loadRvtFile(QTextDocument* doc, const QString& path, QString* error, qsizetype maxCharacters) {
    QByteArray bytes;
    return readDocumentFile(path, &bytes, error) && loadRvt(doc, bytes, error, maxCharacters);
}

}  // namespace richtext
