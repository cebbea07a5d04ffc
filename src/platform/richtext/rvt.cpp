#include "platform/richtext/rvt.h"

#include "platform/atomic_file.h"
#include "platform/gfx/fonts.h"
#include "platform/richtext/document.h"

#include <QDataStream>
#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>

namespace richtext {

namespace {

const QByteArray kMagic("LEDRVT\r\n", 8);
constexpr auto kStreamVersion = QDataStream::Qt_6_0;
enum Tag : quint8 { TagBlock = 1, TagTable = 2, TagFrame = 3, TagEnd = 0 };

void writeItems(QDataStream& out, QTextFrame::iterator it, QTextFrame::iterator end);

void writeBlock(QDataStream& out, const QTextBlock& b) {
    out << quint8(TagBlock) << QTextFormat(b.blockFormat()) << QTextFormat(b.charFormat());
    quint32 n = 0;
    for (auto it = b.begin(); !it.atEnd(); ++it)
        if (it.fragment().isValid()) ++n;
    out << n;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (!f.isValid()) continue;
        out << f.text() << QTextFormat(f.charFormat());
    }
}

void writeTable(QDataStream& out, QTextTable* t) {
    out << quint8(TagTable) << QTextFormat(t->format()) << qint32(t->rows()) << qint32(t->columns());
    std::vector<QTextTableCell> cells;
    for (int r = 0; r < t->rows(); ++r)
        for (int c = 0; c < t->columns(); ++c) {
            QTextTableCell cell = t->cellAt(r, c);
            if (cell.row() == r && cell.column() == c) cells.push_back(cell);
        }
    out << quint32(cells.size());
    for (const QTextTableCell& cell : cells) {
        out << qint32(cell.row()) << qint32(cell.column()) << qint32(cell.rowSpan()) << qint32(cell.columnSpan())
            << QTextFormat(cell.format());
        writeItems(out, cell.begin(), cell.end());
    }
}

void writeItems(QDataStream& out, QTextFrame::iterator it, QTextFrame::iterator end) {
    for (; it != end && !it.atEnd(); ++it) {
        if (QTextFrame* child = it.currentFrame()) {
            if (auto* t = qobject_cast<QTextTable*>(child)) {
                writeTable(out, t);
            } else {
                out << quint8(TagFrame) << QTextFormat(child->frameFormat());
                writeItems(out, child->begin(), child->end());
            }
        } else if (it.currentBlock().isValid()) {
            writeBlock(out, it.currentBlock());
        }
    }
    out << quint8(TagEnd);
}

// Reading: the cursor stands in an empty block that the first block item
// reuses; every further block item opens a new block. A table or frame leaves
// the cursor in the block Qt puts after it, which the next block reuses.
// Formats come back only as the kind they were written as and without the
// object index of the document they were saved from: a damaged file fails
// here instead of handing Qt a format it would crash on.
enum class Kind { Block, Char, Table, Frame };

double bounded(double v, double lo, double hi) { return v >= lo ? std::min(v, hi) : lo; }  // NaN -> lo

bool sanitise(QTextFormat& f, Kind kind) {
    bool ok = false;
    switch (kind) {
    case Kind::Block:
        ok = f.isBlockFormat();
        break;
    case Kind::Char:
        ok = f.isCharFormat() && f.objectType() != QTextFormat::TableObject;
        break;
    case Kind::Table:
        ok = f.isTableFormat();
        break;
    case Kind::Frame:
        ok = f.isFrameFormat() && !f.isTableFormat();
        break;
    }
    if (!ok) return false;
    f.clearProperty(QTextFormat::ObjectIndex);
    // Pictures of a size that can be laid out; font sizes within what the
    // editor and RTF allow (1638 pt). Values in range stay untouched.
    const struct {
        int property;
        double lo, hi;
    } limits[] = {{QTextFormat::ImageWidth, 0, 16384},
                  {QTextFormat::ImageHeight, 0, 16384},
                  {QTextFormat::FontPointSize, 1, 1638},
                  {QTextFormat::FontPixelSize, 1, 2184}};
    for (const auto& l : limits) {
        if (!f.hasProperty(l.property)) continue;
        const double v = f.doubleProperty(l.property), b = bounded(v, l.lo, l.hi);
        if (l.property == QTextFormat::FontPixelSize) {
            const int px = f.intProperty(l.property);
            if (px < l.lo || px > l.hi) f.setProperty(l.property, int(bounded(px, l.lo, l.hi)));
        } else if (b != v || v != v) {
            f.setProperty(l.property, b);
        }
    }
    return true;
}

// What one document may hold of table cells, all tables together: a damaged
// header must not make Qt build millions of cells.
struct Budget {
    qint64 cells = kMaxTableCells;
};

bool readItems(QDataStream& in, QTextCursor& cursor, int depth, Budget& budget);

bool readBlockItem(QDataStream& in, QTextCursor& cursor, bool reuse) {
    QTextFormat bf, bcf;
    quint32 n = 0;
    in >> bf >> bcf >> n;
    if (in.status() != QDataStream::Ok || n > 10'000'000 || !sanitise(bf, Kind::Block) || !sanitise(bcf, Kind::Char))
        return false;
    if (reuse) {
        cursor.setBlockFormat(bf.toBlockFormat());
        cursor.setBlockCharFormat(bcf.toCharFormat());
    } else {
        cursor.insertBlock(bf.toBlockFormat(), bcf.toCharFormat());
    }
    for (quint32 i = 0; i < n; ++i) {
        QString text;
        QTextFormat cf;
        in >> text >> cf;
        if (in.status() != QDataStream::Ok || !sanitise(cf, Kind::Char)) return false;
        for (const QString& fam : cf.toCharFormat().fontFamilies().toStringList()) gfx::ensureSubstitution(fam);
        cursor.insertText(text, cf.toCharFormat());
    }
    return true;
}

bool readTableItem(QDataStream& in, QTextCursor& cursor, int depth, Budget& budget) {
    QTextFormat tf;
    qint32 rows = 0, cols = 0;
    quint32 n = 0;
    in >> tf >> rows >> cols >> n;
    if (in.status() != QDataStream::Ok || !sanitise(tf, Kind::Table) || rows < 1 || cols < 1 ||
        qint64(rows) * cols > budget.cells || n > quint32(rows) * quint32(cols))
        return false;
    budget.cells -= qint64(rows) * cols;
    QTextTable* t = cursor.insertTable(rows, cols, tf.toTableFormat());
    for (quint32 i = 0; i < n; ++i) {
        qint32 r, c, rs, cs;
        QTextFormat cf;
        in >> r >> c >> rs >> cs >> cf;
        if (in.status() != QDataStream::Ok || !sanitise(cf, Kind::Char) || r < 0 || c < 0 || r >= rows || c >= cols ||
            rs < 1 || cs < 1)
            return false;
        if (rs > 1 || cs > 1) t->mergeCells(r, c, rs, cs);
        QTextTableCell cell = t->cellAt(r, c);
        cell.setFormat(cf.toCharFormat());
        QTextCursor cc = cell.firstCursorPosition();
        if (!readItems(in, cc, depth + 1, budget)) return false;
    }
    cursor = t->lastCursorPosition();
    cursor.movePosition(QTextCursor::NextBlock);
    return true;
}

bool readItems(QDataStream& in, QTextCursor& cursor, int depth, Budget& budget) {
    if (depth > 32) return false;
    bool reuse = true;
    for (;;) {
        quint8 tag = TagEnd;
        in >> tag;
        if (in.status() != QDataStream::Ok) return false;
        switch (tag) {
        case TagEnd:
            return true;
        case TagBlock:
            if (!readBlockItem(in, cursor, reuse)) return false;
            reuse = false;
            break;
        case TagTable:
            if (!readTableItem(in, cursor, depth, budget)) return false;
            reuse = true;
            break;
        case TagFrame: {
            QTextFormat ff;
            in >> ff;
            if (in.status() != QDataStream::Ok || !sanitise(ff, Kind::Frame)) return false;
            QTextFrame* f = cursor.insertFrame(ff.toFrameFormat());
            QTextCursor fc = f->firstCursorPosition();
            if (!readItems(in, fc, depth + 1, budget)) return false;
            cursor = f->lastCursorPosition();
            cursor.movePosition(QTextCursor::NextBlock);
            reuse = true;
            break;
        }
        default:
            return false;
        }
    }
}

bool fail(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

}  // namespace

QByteArray saveRvt(const QTextDocument* doc) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    out.writeRawData(kMagic.constData(), kMagic.size());
    out << quint16(kRvtVersion);
    out << doc->defaultFont().toString() << doc->documentMargin() << QTextFormat(doc->rootFrame()->frameFormat());
    // Pictures the text refers to, by name.
    QStringList names;
    for (const QTextFormat& f : doc->allFormats())
        if (f.isImageFormat()) {
            const QString n = f.toImageFormat().name();
            if (!names.contains(n) && !pictureData(doc, n).isEmpty()) names << n;
        }
    names.sort();
    out << quint32(names.size());
    for (const QString& n : names) out << n << pictureData(doc, n);
    writeItems(out, doc->rootFrame()->begin(), doc->rootFrame()->end());
    return bytes;
}

static bool readInto(QTextCursor& cursor, const QByteArray& bytes, bool whole, QString* error) {
    QTextDocument* doc = cursor.document();
    if (!bytes.startsWith(kMagic)) return fail(error, QStringLiteral("not a document of this program"));
    QDataStream in(bytes);
    in.setVersion(kStreamVersion);
    in.skipRawData(kMagic.size());
    quint16 version = 0;
    in >> version;
    if (version < 1 || version > kRvtVersion)
        return fail(error, QStringLiteral("document version %1 is not supported").arg(version));
    QString font;
    double margin = 0;
    QTextFormat root;
    quint32 pictures = 0;
    in >> font >> margin >> root >> pictures;
    if (in.status() != QDataStream::Ok || pictures > 100000 || !sanitise(root, Kind::Frame))
        return fail(error, QStringLiteral("damaged document"));
    if (whole) {
        clearDocument(doc);
        QFont f;
        if (f.fromString(font)) {
            f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
            doc->setDefaultFont(f);
        }
        doc->setDocumentMargin(margin);
        doc->rootFrame()->setFrameFormat(root.toFrameFormat());
    }
    for (quint32 i = 0; i < pictures; ++i) {
        QString name;
        QByteArray data;
        in >> name >> data;
        if (in.status() != QDataStream::Ok) return fail(error, QStringLiteral("damaged document"));
        addPicture(doc, data);  // the name is the hash of the bytes, so it comes back the same
    }
    Budget budget;
    // One edit block: the layout follows once at the end, not after every
    // piece (which would grow with the square of a large table).
    cursor.beginEditBlock();
    const bool ok = readItems(in, cursor, 0, budget);
    cursor.endEditBlock();
    if (!ok) return fail(error, QStringLiteral("damaged document"));
    return true;
}

bool loadRvt(QTextDocument* doc, const QByteArray& bytes, QString* error) {
    setupDocument(doc);
    QTextDocument tmp;
    setupDocument(&tmp);
    QTextCursor c(&tmp);
    if (!readInto(c, bytes, true, error)) return false;
    // Only a complete read replaces the document.
    clearDocument(doc);
    QTextCursor dc(doc);
    doc->setUndoRedoEnabled(false);
    const bool ok = readInto(dc, bytes, true, error);
    doc->setUndoRedoEnabled(true);
    doc->setModified(false);
    mapDocumentFonts(doc);
    return ok;
}

bool insertRvt(QTextCursor& cursor, const QByteArray& bytes, QString* error) {
    QTextDocument tmp;
    setupDocument(&tmp);
    QTextCursor c(&tmp);
    if (!readInto(c, bytes, true, error)) return false;  // checks the whole file first
    cursor.beginEditBlock();
    const bool ok = readInto(cursor, bytes, false, error);
    cursor.endEditBlock();
    mapDocumentFonts(cursor.document());
    return ok;
}

bool saveRvtFile(const QTextDocument* doc, const QString& path, QString* error) {
    return plat::write_file_atomically(path, saveRvt(doc), error);
}

bool loadRvtFile(QTextDocument* doc, const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return fail(error, f.errorString());
    return loadRvt(doc, f.readAll(), error);
}

}  // namespace richtext
