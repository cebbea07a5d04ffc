#include "platform/xls/reader/workbook_scan.h"
#include "platform/xls/reader/biff_bytes.h"
#include "platform/xls/reader/shared_strings_scan.h"

#include <QtEndian>
#include <bitset>
#include <cstring>
#include <optional>
#include <vector>

namespace xls {

namespace {

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr int kHeaderSize = 512;
constexpr int kHeaderFatEntries = 109;
constexpr int kDirEntrySize = 128;
constexpr int kMiniUnit = 64;
constexpr double kLastDay = 2958465.0;  // 9999-12-31

// The streams of a compound file, read through its allocation tables. After
// a header of one sector, sector N lies at (N + 1) x the sector size. Each
// sector, and each unit of the mini stream, belongs to one chain: a chain
// that comes to one already taken (a loop, or two chains crossing) ends
// there. So no part of the file is read twice, and what is kept besides the
// allocation table (4 bytes a sector) is one unit and one record.
class compound_file {
public:
    // A stream being read: its next unit, the bytes it has left, and the
    // unit in hand.
    struct stream {
        stream(quint32 start, qint64 size, bool in_mini = false) : next(start), left(size), mini(in_mini) {}
        quint32 next;
        qint64 left;
        bool mini;
        QByteArray unit;
        qsizetype at = 0;
        bool broken = false;  // its chain ended before its size
    };

    explicit compound_file(QIODevice& file) : file_(file) {}

    static bool signed_as_one(const QByteArray& head) {
        static const char signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
        return head.size() >= 8 && std::memcmp(head.constData(), signature, 8) == 0;
    }

    bool open() {
        header_ = readAt(0, kHeaderSize);
        if (header_.size() != kHeaderSize || !signed_as_one(header_)) return false;
        const quint16 shift = u16(header_, 0x1E);
        if (shift != 9 && shift != 12) return false;
        sector_ = 1 << shift;
        sectors_ = std::max<qint64>(0, file_.size() / sector_ - 1);
        taken_.assign(size_t(sectors_), false);
        return readFat();
    }

    // The stream of the directory entry named (case-insensitively) as one
    // of the names, at most as long as the file. *damaged: the directory
    // does not start with its root.
    std::optional<stream> find(const QStringList& names, bool* damaged) {
        stream dir(u32(header_, 0x30), sectors_ * sector_);
        QByteArray entry;
        quint32 rootStart = kEndOfChain;
        qint64 rootSize = 0;
        for (int index = 0; read(dir, kDirEntrySize, &entry); ++index) {
            const quint8 type = quint8(entry[0x42]);
            const quint32 start = u32(entry, 0x74);
            const qint64 size = std::min<qint64>(u32(entry, 0x78), file_.size());
            if (index == 0) {
                if (type != 5) {
                    *damaged = true;
                    return {};
                }
                rootStart = start;
                rootSize = size;
                continue;
            }
            const int nameBytes = std::min<int>(u16(entry, 0x40), 64);
            QString name(nameBytes / 2, Qt::Uninitialized);
            for (int i = 0; i < name.size(); ++i) name[i] = QChar(u16(entry, 2 * i));
            if (name.endsWith(QChar(0))) name.chop(1);
            if (type != 2 || !names.contains(name, Qt::CaseInsensitive)) continue;
            if (size >= u32(header_, 0x38)) return stream{start, size};
            // A small stream lies in 64-byte units of the mini stream, which
            // the root entry holds; the mini table says how they follow.
            ministream_ = sectorsOf(rootStart, rootSize);
            minifat_ = sectorsOf(u32(header_, 0x3C), qint64(u32(header_, 0x40)) * sector_);
            const qint64 units = std::min<qint64>(rootSize, qint64(ministream_.size()) * sector_) / kMiniUnit;
            miniTaken_.assign(size_t(units), false);
            return stream{start, size, true};
        }
        return {};
    }

    // What open() read of the header, all of it when the file is shorter.
    const QByteArray& header() const { return header_; }

    // The stream's next `size` bytes; false when it ends before.
    bool read(stream& s, qsizetype size, QByteArray* out) {
        out->resize(size);
        for (qsizetype done = 0; done < size;) {
            if (s.at == s.unit.size() && !nextUnit(s)) return false;
            const qsizetype part = std::min(size - done, s.unit.size() - s.at);
            std::memcpy(out->data() + done, s.unit.constData() + s.at, size_t(part));
            done += part;
            s.at += part;
        }
        return true;
    }

private:
    QByteArray readAt(qint64 at, qint64 size) {
        if (!file_.seek(at)) return {};
        return file_.read(size);
    }

    // Where sector `id` lies, taken for the caller's chain; -1 when there is
    // no such sector or another chain has it.
    qint64 take(quint32 id) {
        if (qint64(id) >= sectors_ || taken_[id]) return -1;
        taken_[id] = true;
        return (qint64(id) + 1) * sector_;
    }

    QByteArray takeSector(quint32 id) {
        const qint64 at = take(id);
        const QByteArray out = at < 0 ? QByteArray() : readAt(at, sector_);
        return out.size() == sector_ ? out : QByteArray();
    }

    quint32 fatNext(quint32 id) const { return id < fat_.size() ? fat_[id] : kEndOfChain; }

    // The same for a unit of the mini stream, and the unit after it.
    qint64 takeMini(quint32 id) {
        if (id >= miniTaken_.size() || miniTaken_[id]) return -1;
        miniTaken_[id] = true;
        const qint64 at = qint64(id) * kMiniUnit;
        return (qint64(ministream_[size_t(at / sector_)]) + 1) * sector_ + at % sector_;
    }

    quint32 miniNext(quint32 id) {
        const qint64 at = qint64(id) * 4;
        if (at / sector_ >= qint64(minifat_.size())) return kEndOfChain;
        const QByteArray entry = readAt((qint64(minifat_[size_t(at / sector_)]) + 1) * sector_ + at % sector_, 4);
        return entry.size() == 4 ? u32(entry, 0) : kEndOfChain;
    }

    bool nextUnit(stream& s) {
        if (s.left <= 0) return false;
        const qint64 at = s.mini ? takeMini(s.next) : take(s.next);
        const int size = s.mini ? kMiniUnit : sector_;
        s.broken = true;
        if (at < 0) return false;
        s.next = s.mini ? miniNext(s.next) : fatNext(s.next);
        s.unit = readAt(at, size);
        if (s.unit.size() != size) return false;
        s.broken = false;
        s.unit.truncate(qsizetype(std::min<qint64>(s.left, size)));
        s.left -= s.unit.size();
        s.at = 0;
        return true;
    }

    // The sectors of a chain of at most `size` bytes, taken without reading
    // them.
    std::vector<quint32> sectorsOf(quint32 start, qint64 size) {
        std::vector<quint32> out;
        for (quint32 id = start; qint64(out.size()) * sector_ < size && take(id) >= 0; id = fatNext(id))
            out.push_back(id);
        return out;
    }

    bool readFat() {
        const quint32 count = u32(header_, 0x2C);
        if (qint64(count) > sectors_) return false;
        // Entries past the file's last sector name nothing, so the table is
        // read only as far as the file goes.
        const int perSector = sector_ / 4;
        const qint64 needed = std::min<qint64>(count, (sectors_ + perSector - 1) / perSector);
        std::vector<quint32> ids;
        for (int i = 0; i < kHeaderFatEntries && qint64(ids.size()) < needed; ++i)
            ids.push_back(u32(header_, 0x4C + 4 * i));
        // Further entries come in a chain of sectors, each ending with the
        // next one's number.
        for (quint32 next = u32(header_, 0x44); qint64(ids.size()) < needed;) {
            const QByteArray s = takeSector(next);
            if (s.isEmpty()) return false;
            for (int i = 0; i < perSector - 1 && qint64(ids.size()) < needed; ++i) ids.push_back(u32(s, 4 * i));
            next = u32(s, sector_ - 4);
        }
        fat_.reserve(ids.size() * size_t(perSector));
        for (quint32 id : ids) {
            const QByteArray s = takeSector(id);
            if (s.isEmpty()) return false;
            for (int i = 0; i < perSector; ++i) fat_.push_back(u32(s, 4 * i));
        }
        return true;
    }

    QIODevice& file_;
    QByteArray header_;
    int sector_ = 512;
    qint64 sectors_ = 0;
    std::vector<quint32> fat_;
    std::vector<bool> taken_;
    std::vector<quint32> ministream_;  // the sectors of the mini stream
    std::vector<quint32> minifat_;     // the sectors of its table
    std::vector<bool> miniTaken_;
};

// Number formats that show a date or a time: the built-in ones, and any
// other whose code holds a day, month, year, hour or second outside quoted
// text, brackets and escaped characters.
bool builtInDateFormat(int index) {
    return (index >= 14 && index <= 22) || (index >= 27 && index <= 36) || (index >= 45 && index <= 47) ||
           (index >= 50 && index <= 58);
}

bool dateFormatCode(const QString& code) {
    bool quoted = false, bracket = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i].toLower();
        if (quoted) {
            quoted = c != u'"';
        } else if (bracket) {
            bracket = c != u']';
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u'[') {
            bracket = true;
        } else if (c == u'\\') {
            ++i;
        } else if (c == u'y' || c == u'm' || c == u'd' || c == u'h' || c == u's') {
            return true;
        }
    }
    return false;
}

// The code of a FORMAT record: a BIFF8 unicode string or a BIFF5 byte string.
QString formatCode(const QByteArray& body, bool biff8) {
    if (!biff8) {
        if (body.size() < 3) return {};
        return QString::fromLatin1(body.mid(3, quint8(body[2])));
    }
    if (body.size() < 5) return {};
    const int count = u16(body, 2);
    if (quint8(body[4]) & 1) {
        QString out;
        for (qsizetype at = 5; at + 1 < body.size() && out.size() < count; at += 2) out += QChar(u16(body, at));
        return out;
    }
    return QString::fromLatin1(body.mid(5, count));
}

double rkValue(quint32 rk) {
    double v = 0;
    if (rk & 2) {
        v = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & 1) ? v / 100 : v;
}

double doubleAt(const QByteArray& body, qsizetype at) {
    const quint64 bits = qFromLittleEndian<quint64>(body.constData() + at);
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

class record_scan {
public:
    void record(quint16 type, const QByteArray& body) {
        if (type == 0x00FC)  // SST
            strings_.sst(body);
        else if (type == 0x003C)  // CONTINUE
            strings_.continuation(body);
        else
            strings_.other();
        out.long_shared_string = strings_.long_string();
        switch (type) {
        case 0x0809:  // BOF
            if (bofs_++ == 0 && body.size() >= 2) biff8_ = u16(body, 0) == 0x0600;
            break;
        case 0x000A:  // EOF
            globals_ = false;
            break;
        case 0x002F:  // FILEPASS
            if (globals_) out.password = true;
            break;
        case 0x041E:  // FORMAT
            if (body.size() >= 2 && dateFormatCode(formatCode(body, biff8_))) dateFormats_.set(u16(body, 0));
            break;
        case 0x00E0:  // XF
            // Cells name their format by a 16-bit index: further ones are never used.
            if (body.size() >= 4 && xfs_.size() <= 0xFFFF) xfs_.push_back(u16(body, 2));
            break;
        case 0x0203:  // NUMBER
        case 0x0006:  // FORMULA, whose cached result is a number unless marked
            if (body.size() >= 14 && !(type == 0x0006 && u16(body, 12) == 0xFFFF)) cell(u16(body, 4), doubleAt(body, 6));
            break;
        case 0x027E:  // RK
            if (body.size() >= 10) cell(u16(body, 4), rkValue(u32(body, 6)));
            break;
        case 0x00BD:  // MULRK: row, first column, (xf, rk) pairs, last column
            for (qsizetype at = 4; at + 6 <= body.size() - 2; at += 6) cell(u16(body, at), rkValue(u32(body, at + 2)));
            break;
        default:
            break;
        }
    }
    workbook_scan out;

private:
    void cell(quint16 xf, double value) {
        if (xf < xfs_.size() && value > kLastDay) {
            const int format = xfs_[xf];
            if (builtInDateFormat(format) || dateFormats_.test(format)) out.impossible_date = true;
        }
    }
    int bofs_ = 0;
    bool biff8_ = true;
    bool globals_ = true;
    std::bitset<0x10000> dateFormats_;
    std::vector<quint16> xfs_;
    shared_strings_scan strings_;
};

}  // namespace

workbook_scan scanWorkbook(QIODevice& file, QByteArray* kept) {
    using kind = workbook_scan::file_kind;
    workbook_scan out;
    compound_file cf(file);
    if (!cf.open()) {
        const QByteArray& head = cf.header();
        out.kind = head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06") ? kind::zip
                   : compound_file::signed_as_one(head)                           ? kind::damaged
                                                                                  : kind::not_compound;
        return out;
    }
    bool damaged = false;
    std::optional<compound_file::stream> stream =
        cf.find({QStringLiteral("Workbook"), QStringLiteral("Book")}, &damaged);
    if (!stream) return out.kind = damaged ? kind::damaged : kind::no_workbook, out;
    record_scan scan;
    QByteArray head, body;
    bool first = true;
    while (cf.read(*stream, 4, &head) && cf.read(*stream, u16(head, 2), &body)) {
        // Every workbook stream opens with a BOF record (BIFF5 and later).
        if (first && u16(head, 0) != 0x0809) return out.kind = kind::damaged, out;
        first = false;
        scan.record(u16(head, 0), body);
        if (kept) *kept += head + body;
    }
    out = scan.out;
    if (first || stream->broken) out.kind = kind::damaged;
    return out;
}

}  // namespace xls
