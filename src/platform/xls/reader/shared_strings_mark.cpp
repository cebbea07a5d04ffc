/*
 * Rewrites a workbook stream so that each shared string is replaced by its own index as decimal
 * text, and wraps the result in a single-stream compound file. markSharedStrings splits the stream
 * into records, decodes the SST and its CONTINUE records with shared_strings_scan to keep the real
 * texts, swaps in a table of numbers, and corrects the stream positions held by BOUNDSHEET and
 * later INDEX records for the change in size. workbookFile then lays the stream out in 512-byte
 * sectors with one directory sector and the FAT and DIFAT sectors needed to cover them all.
 */
#include "platform/xls/reader/shared_strings_mark.h"
#include "platform/xls/reader/biff_bytes.h"
#include "platform/xls/reader/shared_strings_scan.h"

#include <QtEndian>
#include <algorithm>

namespace xls {

namespace {

constexpr quint16 kSst = 0x00FC;
constexpr quint16 kContinue = 0x003C;
constexpr quint16 kBoundSheet = 0x0085;
constexpr quint16 kIndex = 0x020B;
// A string whose length, flag byte and digits would pass this size starts a new CONTINUE record.
constexpr qsizetype kMaxBody = 8224;  // the most a BIFF8 record holds

void put16(QByteArray& b, quint16 v) {
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}

void put32(QByteArray& b, quint32 v) {
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}

// The body size is written as 16 bits, so callers keep bodies within kMaxBody.
void record(QByteArray& out, quint16 type, const QByteArray& body) {
    put16(out, type);
    put16(out, quint16(body.size()));
    out += body;
}

// The SST of numbers, cut into records between strings, so that no string
// runs on into a CONTINUE.
QByteArray numberTable(quint32 total, quint32 count) {
    // The body opens with the total and unique counts; each entry is a 16-bit length, a zero flag
    // byte and the digits, so three strings make a 20-byte body in one 24-byte SST record.
    QByteArray out, body;
    put32(body, total);
    put32(body, count);
    quint16 type = kSst;
    for (quint32 i = 0; i < count; ++i) {
        const QByteArray digits = QByteArray::number(i);
        if (body.size() + 3 + digits.size() > kMaxBody) {
            record(out, type, body);
            body.clear();
            type = kContinue;
        }
        put16(body, quint16(digits.size()));
        body += '\0';  // 8-bit characters
        body += digits;
    }
    record(out, type, body);
    return out;
}

// A stream position after the table moves by `shift`.
void move(QByteArray& body, qsizetype at, qsizetype after, qint64 shift) {
    // The comparison is strict and the shift may be negative; quint32 arithmetic wraps so a
    // shrinking table still moves the position back correctly.
    const quint32 position = u32(body, at);
    if (position > after) qToLittleEndian(quint32(position + shift), body.data() + at);
}

}  // namespace

bool markSharedStrings(const QByteArray& stream, marked_workbook* out) {
    struct span {
        qsizetype at, size;
        quint16 type;
    };
    std::vector<span> records;
    for (qsizetype at = 0; at + 4 <= stream.size();) {
        const qsizetype size = 4 + u16(stream, at + 2);
        if (at + size > stream.size()) break;
        records.push_back({at, size, u16(stream, at)});
        at += size;
    }
    // The table: the SST and the CONTINUE records right after it.
    auto first = std::find_if(records.begin(), records.end(), [](const span& r) { return r.type == kSst; });
    // Twelve bytes cover the record header and the two counts that numberTable reuses.
    if (first == records.end() || first->size < 12) return false;
    auto end = first + 1;
    while (end != records.end() && end->type == kContinue) ++end;
    shared_strings_scan scan;
    scan.keep_texts();
    scan.sst(stream.mid(first->at + 4, first->size - 4));
    for (auto r = first + 1; r != end; ++r) scan.continuation(stream.mid(r->at + 4, r->size - 4));
    // An SST that the scan cannot read to its declared count fails the whole marking.
    if (!scan.complete()) return false;
    out->texts = scan.take_texts();

    const qsizetype tableAt = first->at;
    const qsizetype tableEnd = (end - 1)->at + (end - 1)->size;
    // The original total count is kept, while the unique count is the number of texts actually
    // decoded.
    const QByteArray table = numberTable(u32(stream, first->at + 4), quint32(out->texts.size()));
    const qint64 shift = qint64(table.size()) - (tableEnd - tableAt);
    QByteArray marked;
    marked.reserve(stream.size() + shift);
    for (auto r = records.begin(); r != records.end(); ++r) {
        if (r == first) marked += table;
        if (r >= first && r < end) continue;
        QByteArray whole = stream.mid(r->at, r->size);
        // The first four body bytes of a BOUNDSHEET are a stream position; only positions past the
        // table start are moved.
        if (r->type == kBoundSheet && r->size >= 8) move(whole, 4, tableAt, shift);
        // Only INDEX records after the table are rewritten; every 4-byte value after the first 12
        // body bytes is treated as a position.
        if (r->type == kIndex && r > first)
            for (qsizetype at = 4 + 12; at + 4 <= whole.size(); at += 4) move(whole, at, tableAt, shift);
        marked += whole;
    }
    const qsizetype walked = records.empty() ? 0 : records.back().at + records.back().size;
    marked += stream.mid(walked);
    out->file = workbookFile(marked);
    return true;
}

QByteArray workbookFile(QByteArray stream) {
    constexpr qsizetype kSector = 512;
    constexpr quint32 kFree = 0xFFFFFFFF, kEnd = 0xFFFFFFFE, kFat = 0xFFFFFFFD, kDifat = 0xFFFFFFFC;
    constexpr int kHeaderIds = 109, kIdsPerSector = int(kSector / 4);
    // Padding to 4096 bytes keeps the stream at or above the 0x1000 cutoff written into the
    // header, so it lives in regular sectors and the file needs no mini stream; the recorded size
    // includes this padding but not the sector padding below.
    stream += QByteArray(std::max<qsizetype>(0, 4096 - stream.size()), '\0');
    const quint32 size = quint32(stream.size());
    stream += QByteArray((kSector - stream.size() % kSector) % kSector, '\0');
    // The data occupies sectors 0 to data - 1, and the directory takes the next sector.
    const quint32 data = quint32(stream.size() / kSector);
    const quint32 dir = data;  // one sector of four entries
    // Tables that cover every sector, their own among them.
    quint32 fats = 1, difats = 0;
    for (;;) {
        // Past the 109 FAT ids in the header, each DIFAT sector holds 127 more ids, so difats is
        // the ceiling of (fats - 109) / 127. The loop grows fats until 128 ids a sector cover
        // every sector, the FAT and DIFAT sectors among them; a 4096-byte stream has 8 data
        // sectors and needs one FAT sector.
        difats = fats > quint32(kHeaderIds) ? (fats - kHeaderIds + kIdsPerSector - 2) / (kIdsPerSector - 1) : 0;
        const quint32 sectors = data + 1 + fats + difats;
        if (quint64(fats) * kIdsPerSector >= sectors) break;
        ++fats;
    }
    const quint32 fatAt = dir + 1, difatAt = fatAt + fats;
    std::vector<quint32> fat(size_t(fats) * kIdsPerSector, kFree);
    // Data sectors form one chain ending in kEnd; sectors past the listed ones stay free.
    for (quint32 i = 0; i < data; ++i) fat[i] = i + 1 < data ? i + 1 : kEnd;
    fat[dir] = kEnd;
    for (quint32 i = 0; i < fats; ++i) fat[fatAt + i] = kFat;
    for (quint32 i = 0; i < difats; ++i) fat[difatAt + i] = kDifat;

    QByteArray out;
    out.reserve(qsizetype(difatAt + difats + 1) * kSector);
    out += QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(16, '\0');
    put16(out, 0x3E);
    put16(out, 3);  // version 3: sectors of 512 bytes
    put16(out, 0xFFFE);
    put16(out, 9);
    put16(out, 6);
    out += QByteArray(6, '\0');
    // Among the header fields are the FAT sector count, the directory's sector, the first DIFAT
    // sector (kEnd when none) and the DIFAT sector count.
    for (quint32 v : {0u, fats, dir, 0u, 0x1000u, kEnd, 0u, difats ? difatAt : kEnd, difats}) put32(out, v);
    for (int i = 0; i < kHeaderIds; ++i) put32(out, quint32(i) < fats ? fatAt + quint32(i) : kFree);
    out += stream;
    // Each entry is 128 bytes, so four fill the single directory sector; the name length counts
    // UTF-16 bytes including the terminator.
    const auto entry = [&](const QString& name, quint8 type, quint32 child, quint32 start, quint32 bytes) {
        QByteArray e;
        for (QChar c : name) put16(e, c.unicode());
        e += QByteArray(64 - e.size(), '\0');
        put16(e, name.isEmpty() ? 0 : quint16(2 * name.size() + 2));
        e += char(type);
        e += char(name.isEmpty() ? 0 : 1);  // black
        for (quint32 v : {kFree, kFree, child}) put32(e, v);
        e += QByteArray(36, '\0');  // class, state, times
        put32(e, start);
        put32(e, bytes);
        put32(e, 0);
        return e;
    };
    // The root's child is entry 1, the Workbook stream, which starts at sector 0; two empty
    // entries complete the sector.
    out += entry(QStringLiteral("Root Entry"), 5, 1, kEnd, 0);
    out += entry(QStringLiteral("Workbook"), 2, kFree, 0, size);
    out += entry(QString(), 0, kFree, 0, 0) + entry(QString(), 0, kFree, 0, 0);
    for (quint32 v : fat) put32(out, v);
    // The ids past the header's, 127 a sector, each sector naming the next.
    for (quint32 d = 0; d < difats; ++d) {
        for (int i = 0; i < kIdsPerSector - 1; ++i) {
            const quint32 n = kHeaderIds + d * (kIdsPerSector - 1) + quint32(i);
            put32(out, n < fats ? fatAt + n : kFree);
        }
        put32(out, d + 1 < difats ? difatAt + d + 1 : kEnd);
    }
    return out;
}

}  // namespace xls
