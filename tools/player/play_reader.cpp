/*
 * Reads and checks a play file into a play_program, failing on the first problem with *error
 * naming it. read_play_bytes checks the program head and item table, then loads each entry's
 * bytes, either from inside the same file or from a named file beside it. check_item checks each
 * loaded item, and read_page_item parses a 'B' item's page block, file records and pages.
 * page_image turns one stored page into a picture that player_window draws.
 */
#include "play_reader.h"

#include <QFile>
#include <QFileInfo>

namespace player {

namespace {

constexpr int kHeaderSize = 32;
constexpr int kHeadSize = 176;  // header, name, schedule, parameters, table head
constexpr int kEntrySize = 32;
constexpr int kBorderItemSize = 320;

// Reads `bytes` bytes (1 to 4) at `at` as a big-endian number; e.g. 0x01 0x40 read with 2 bytes
// gives 320. Callers check first that the bytes exist.
quint32 be(const QByteArray& b, qsizetype at, int bytes) {
    quint32 v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | quint8(b[at + i]);
    return v;
}

// XOR of every byte, which comes out 0 for a file whose check byte is right; e.g. 0x12, 0x34 and
// 0x26 XOR to 0.
quint8 xor_of(const QByteArray& b) {
    quint8 x = 0;
    for (char c : b) x ^= quint8(c);
    return x;
}

// Reads up to 32 little-endian UTF-16 code units (64 bytes) from `at` and stops at the first zero
// unit.
QString utf16_name(const QByteArray& b, qsizetype at) {
    QString s;
    for (int i = 0; i < 32; ++i) {
        const char16_t c = char16_t(quint8(b[at + 2 * i]) | (quint8(b[at + 2 * i + 1]) << 8));
        if (c == 0) break;
        s.append(QChar(c));
    }
    return s;
}

// Sets *error when one is given and returns false, so each check can end with return fail(...).
bool fail(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

// The 32-byte header of a file of the given kind; letter 0 accepts any.
bool check_header(const QByteArray& b, int kind, char letter, QString* error, const QString& what) {
    if (b.size() < kHeaderSize || !b.startsWith("gui_sfpl")) return fail(error, what + QStringLiteral(": no header"));
    if (quint8(b[11]) != kind) return fail(error, what + QStringLiteral(": kind %1").arg(quint8(b[11])));
    if (letter && b[12] != letter) return fail(error, what + QStringLiteral(": letter %1").arg(QChar(b[12])));
    // Byte 13 may be 'A' or 'B'; both are accepted, and neither changes how the rest is read.
    if (b[13] != 'A' && b[13] != 'B') return fail(error, what + QStringLiteral(": format"));
    return true;
}

// Rejects empty names, names with either slash, and "." or "..", so folder + '/' + name always
// names an entry directly inside the folder.
bool plain_name(const QString& name) {
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && name != QLatin1String("..") &&
           name != QLatin1String(".");
}

// Parses the block at byte 96, then the records after it. Each 16-byte record starts 0xCC and owns
// the pages that follow it, and each page is a 0xAA byte then planes × plane_size bytes. *out is
// written only on success.
bool read_page_item(const QByteArray& b, page_item* out, QString* error, const QString& what) {
    constexpr int kBlock = kHeaderSize + 64;
    if (b.size() < kBlock + 32) return fail(error, what + QStringLiteral(": page block missing"));
    page_item p;
    p.width = int(be(b, kBlock, 2));
    p.height = int(be(b, kBlock + 2, 2));
    const int total = int(be(b, kBlock + 4, 2));
    p.planes = quint8(b[kBlock + 6]);
    p.row_bytes = int(be(b, kBlock + 7, 2));
    p.plane_size = int(be(b, kBlock + 9, 4));
    // The block must add up; e.g. width 20 gives row_bytes (20+7)/8 = 3, height 16 gives
    // plane_size 48, and with 2 planes each page takes 1 + 96 = 97 bytes.
    if (p.planes < 1 || p.planes > 3 || p.row_bytes != (p.width + 7) / 8 || p.plane_size != p.height * p.row_bytes)
        return fail(error, what + QStringLiteral(": page block does not add up"));
    const qsizetype page_bytes = 1 + qsizetype(p.planes) * p.plane_size;
    qsizetype at = kBlock + 32;
    // Every byte after the block must belong to a record or a page, because any other byte fails
    // the next record check. A record with no pages is kept with pages 0.
    while (at < b.size()) {
        if (b.size() - at < 16 || quint8(b[at]) != 0xCC) return fail(error, what + QStringLiteral(": file record"));
        page_file f;
        f.effect = quint8(b[at + 1]);
        f.speed = quint8(b[at + 2]);
        f.stay = int(be(b, at + 5, 2));
        f.first_page = int(p.pages.size());
        at += 16;
        // A file's pages run up to the next record or the end of the item.
        while (at < b.size() && quint8(b[at]) == 0xAA) {
            if (b.size() - at < page_bytes) return fail(error, what + QStringLiteral(": page cut short"));
            // The marker byte is dropped, so each stored page holds exactly planes × plane_size
            // bytes, as page_image indexes it.
            p.pages.append(b.mid(at + 1, page_bytes - 1));
            at += page_bytes;
            ++f.pages;
        }
        p.files.append(f);
    }
    // The page count written in the block must equal the number of pages found.
    if (p.pages.size() != total)
        return fail(error, what + QStringLiteral(": %1 pages where the block says %2")
                                      .arg(QString::number(p.pages.size()), QString::number(total)));
    *out = p;
    return true;
}

// Checks the item in place: its bytes against the table's size, a kind-3 header carrying its own
// letter, then that letter's own rules. A 'B' item gets its pages parsed into item.pages.
bool check_item(play_item& item, QString* error) {
    const QString what = item.name.isEmpty() ? QStringLiteral("item %1").arg(QChar(item.letter)) : item.name;
    if (quint32(item.bytes.size()) != item.size)
        return fail(error, what + QStringLiteral(": %1 bytes where the table says %2")
                                      .arg(QString::number(item.bytes.size()), QString::number(item.size)));
    // Only a 'U' item may be empty, and an empty one skips the header check.
    if (item.bytes.isEmpty()) return item.letter == 'U' || fail(error, what + QStringLiteral(": empty"));
    if (!check_header(item.bytes, 3, item.letter, error, what)) return false;
    // A border item must be exactly 320 bytes and must XOR to zero on its own.
    if (item.letter == 'F' && (item.size != kBorderItemSize || xor_of(item.bytes) != 0))
        return fail(error, what + QStringLiteral(": border check byte"));
    if (item.letter == 'B') {
        if (!read_page_item(item.bytes, &item.pages, error, what)) return false;
        // The pages must be the size the table gives the item's place.
        if (item.pages.width != item.width || item.pages.height != item.height)
            return fail(error, what + QStringLiteral(": page size differs from its place"));
        item.has_pages = true;
    }
    return true;
}

}  // namespace

// Counts stored pages over page items only; every other item adds nothing.
int play_program::page_count() const {
    int n = 0;
    for (const play_item& i : items) n += i.has_pages ? int(i.pages.pages.size()) : 0;
    return n;
}

bool read_play_file(const QString& path, play_program* out, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return fail(error, QStringLiteral("cannot open ") + path);
    // Item files are looked for in the folder that holds `path`.
    return read_play_bytes(file.readAll(), QFileInfo(path).path(), out, error);
}

// The result is built in a local and copied to *out only at the end, so *out keeps its old value
// on any failure.
bool read_play_bytes(const QByteArray& b, const QString& folder, play_program* out, QString* error) {
    if (!check_header(b, 2, 0, error, QStringLiteral("program file"))) return false;
    // check_header skips the letter check when given 0, so the program file's letter byte is
    // checked here to be zero.
    if (b[12] != 0) return fail(error, QStringLiteral("program file: letter"));
    if (b.size() < kHeadSize) return fail(error, QStringLiteral("program file: cut short"));
    if (xor_of(b) != 0) return fail(error, QStringLiteral("program file: check byte"));
    if (quint8(b[160]) != 0xEE) return fail(error, QStringLiteral("program file: no item table"));
    // The count is one byte, so there are 0 to 255 entries of 32 bytes each; e.g. 3 entries end
    // the table at 176 + 96 = 272.
    const int count = quint8(b[161]);
    const qsizetype table_end = kHeadSize + qsizetype(count) * kEntrySize;
    if (b.size() < table_end) return fail(error, QStringLiteral("program file: item table cut short"));

    play_program p;
    // Reads the name at 32 to 95, the screen size at 112 and 114 and the colour mode at 116. The
    // table head repeats the size at 166 and 168, and both copies must agree.
    p.name = utf16_name(b, 32);
    p.width = int(be(b, 112, 2));
    p.height = int(be(b, 114, 2));
    p.colour_mode = quint8(b[116]);
    if (int(be(b, 166, 2)) != p.width || int(be(b, 168, 2)) != p.height)
        return fail(error, QStringLiteral("program file: table head size differs"));

    // Each entry holds: byte 0 a marker, 1 the letter, 2 to 9 x, y, width and height, 10 to 13 the
    // size and 14 the place. Bytes 16 to 31 hold an offset into this file for place 2, or a file
    // name for place 1.
    for (int i = 0; i < count; ++i) {
        const qsizetype at = kHeadSize + qsizetype(i) * kEntrySize;
        if (quint8(b[at]) != 0xAA) return fail(error, QStringLiteral("entry %1: marker").arg(i + 1));
        play_item item;
        item.letter = b[at + 1];
        item.x = int(be(b, at + 2, 2));
        item.y = int(be(b, at + 4, 2));
        item.width = int(be(b, at + 6, 2));
        item.height = int(be(b, at + 8, 2));
        item.size = be(b, at + 10, 4);
        const int where = quint8(b[at + 14]);
        if (where == 2) {
            p.bundle = true;
            const quint32 offset = be(b, at + 16, 4);
            // An embedded item may not start inside the head or table and must end within the
            // file. The sum is taken as qint64 so that a large offset plus size cannot wrap.
            if (offset < table_end || qint64(offset) + item.size > b.size())
                return fail(error, QStringLiteral("entry %1: outside the bundle").arg(i + 1));
            item.bytes = b.mid(offset, item.size);
        } else if (where == 1) {
            const QByteArray field = b.mid(at + 16, 16);
            // The name must end with a zero inside its 16 bytes, so it has at most 15 Latin-1
            // characters.
            const qsizetype nul = field.indexOf('\0');
            if (nul < 0) return fail(error, QStringLiteral("entry %1: name not ended").arg(i + 1));
            item.name = QString::fromLatin1(field.left(nul));
            if (!plain_name(item.name)) return fail(error, QStringLiteral("entry %1: bad name").arg(i + 1));
            QFile f(folder + u'/' + item.name);
            if (!f.open(QIODevice::ReadOnly)) return fail(error, item.name + QStringLiteral(": missing"));
            item.bytes = f.readAll();
        } else {
            return fail(
                error,
                QStringLiteral("entry %1: unknown place %2").arg(QString::number(i + 1), QString::number(where)));
        }
        if (!check_item(item, error)) return false;
        p.items.append(item);
    }
    // A program file ends with its table; a bundle's items follow it exactly.
    qsizetype expected = table_end;
    // One entry with place 2 marks the whole program a bundle, and then every item's size is added
    // to the expected length.
    if (p.bundle)
        for (const play_item& item : p.items) expected += item.size;
    if (b.size() != expected)
        return fail(error, QStringLiteral("program file: %1 bytes where %2 were expected")
                               .arg(QString::number(b.size()), QString::number(expected)));
    *out = p;
    return true;
}

// An index out of range gives a black picture, and the size is at least 1 × 1 even for a
// zero-sized item.
QImage page_image(const page_item& item, int index) {
    QImage img(qMax(1, item.width), qMax(1, item.height), QImage::Format_RGB32);
    img.fill(Qt::black);
    if (index < 0 || index >= item.pages.size()) return img;
    const QByteArray& page = item.pages[index];
    static const QRgb colours[3] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    for (int y = 0; y < item.height; ++y)
        for (int x = 0; x < item.width; ++x) {
            QRgb rgb = 0;
            for (int plane = 0; plane < item.planes; ++plane) {
                // Planes are stored one after the other; e.g. x = 10 on row y reads byte y ×
                // row_bytes + 1 of the plane, bit 2.
                const quint8 byte = quint8(page[plane * item.plane_size + y * item.row_bytes + x / 8]);
                // Planes 0, 1 and 2 add red, green and blue, so bits lit in planes 0 and 1 give
                // yellow.
                if ((byte >> (x % 8)) & 1) rgb |= colours[plane];
            }
            img.setPixel(x, y, rgb | 0xFF000000u);
        }
    return img;
}

}  // namespace player
