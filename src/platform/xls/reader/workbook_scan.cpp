#include "platform/xls/reader/workbook_scan.h"

#include <QtEndian>
#include <cstring>
#include <set>
#include <vector>

namespace xls {

namespace {

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kLastSector = 0xFFFFFFFA;
constexpr int kHeaderSize = 512;
constexpr int kHeaderFatEntries = 109;
constexpr int kDirEntrySize = 128;
constexpr double kLastDay = 2958465.0;  // 9999-12-31

quint16 u16(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint16>(b.constData() + at); }
quint32 u32(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint32>(b.constData() + at); }

// The sectors of a compound file, read through its allocation table.
class compound_file {
public:
    explicit compound_file(QIODevice& file) : file_(file) {}

    bool open() {
        header_ = readAt(0, kHeaderSize);
        static const char signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
        if (header_.size() != kHeaderSize || std::memcmp(header_.constData(), signature, 8) != 0) return false;
        const quint16 shift = u16(header_, 0x1E);
        if (shift != 9 && shift != 12) return false;
        sector_ = 1 << shift;
        sectors_ = (file_.size() - kHeaderSize) / sector_;
        return readFat();
    }

    // The stream of the directory entry named (case-insensitively) as one of
    // the names, at most as long as the file.
    QByteArray stream(const QStringList& names) {
        const QByteArray dir = chain(fat_, u32(header_, 0x30), file_.size(), sector_, nullptr);
        QByteArray ministream;
        for (qsizetype at = 0; at + kDirEntrySize <= dir.size(); at += kDirEntrySize) {
            const quint8 type = quint8(dir[at + 0x42]);
            const quint32 start = u32(dir, at + 0x74);
            const qint64 size = std::min<qint64>(u32(dir, at + 0x78), file_.size());
            if (at == 0) {
                if (type != 5) return {};
                ministream = chain(fat_, start, size, sector_, nullptr);
                continue;
            }
            const int nameBytes = std::min<int>(u16(dir, at + 0x40), 64);
            QString name(nameBytes / 2, Qt::Uninitialized);
            for (int i = 0; i < name.size(); ++i) name[i] = QChar(u16(dir, at + 2 * i));
            if (name.endsWith(QChar(0))) name.chop(1);
            if (type != 2 || !names.contains(name, Qt::CaseInsensitive)) continue;
            if (size >= u32(header_, 0x38)) return chain(fat_, start, size, sector_, nullptr);
            const std::vector<quint32> minifat = table(chain(fat_, u32(header_, 0x3C), file_.size(), sector_, nullptr));
            return chain(minifat, start, size, 64, &ministream);
        }
        return {};
    }

private:
    QByteArray readAt(qint64 at, qint64 size) {
        if (!file_.seek(at)) return {};
        return file_.read(size);
    }

    QByteArray sector(quint32 id) {
        if (qint64(id) >= sectors_) return {};
        const QByteArray out = readAt(kHeaderSize + qint64(id) * sector_, sector_);
        return out.size() == sector_ ? out : QByteArray();
    }

    static std::vector<quint32> table(const QByteArray& bytes) {
        std::vector<quint32> out(size_t(bytes.size() / 4));
        for (size_t i = 0; i < out.size(); ++i) out[i] = u32(bytes, qsizetype(i) * 4);
        return out;
    }

    bool readFat() {
        const quint32 count = u32(header_, 0x2C);
        if (qint64(count) > sectors_) return false;
        std::vector<quint32> ids;
        for (int i = 0; i < kHeaderFatEntries && ids.size() < count; ++i) ids.push_back(u32(header_, 0x4C + 4 * i));
        // Further entries come in a chain of sectors, each ending with the
        // next one's number.
        quint32 next = u32(header_, 0x44);
        for (qint64 steps = 0; ids.size() < count && next <= kLastSector && steps < sectors_; ++steps) {
            const QByteArray s = sector(next);
            if (s.isEmpty()) return false;
            const int entries = sector_ / 4 - 1;
            for (int i = 0; i < entries && ids.size() < count; ++i) ids.push_back(u32(s, 4 * i));
            next = u32(s, 4 * entries);
        }
        QByteArray bytes;
        for (quint32 id : ids) {
            const QByteArray s = sector(id);
            if (s.isEmpty()) return false;
            bytes += s;
        }
        fat_ = table(bytes);
        return true;
    }

    // The bytes of a chain of units (sectors of the file, or 64-byte units
    // of the mini stream when `from` is given), cut at `size`. A chain that
    // loops or leaves the table ends where it went wrong.
    QByteArray chain(const std::vector<quint32>& links, quint32 start, qint64 size, int unit, const QByteArray* from) {
        QByteArray out;
        quint32 id = start;
        for (size_t steps = 0; id != kEndOfChain && id < links.size() && steps < links.size() && out.size() < size;
             ++steps) {
            if (from) {
                if (qint64(id + 1) * unit > from->size()) break;
                out += from->mid(qsizetype(id) * unit, unit);
            } else {
                const QByteArray s = sector(id);
                if (s.isEmpty()) break;
                out += s;
            }
            id = links[id];
        }
        out.truncate(qsizetype(std::min<qint64>(size, out.size())));
        return out;
    }

    QIODevice& file_;
    QByteArray header_;
    int sector_ = 512;
    qint64 sectors_ = 0;
    std::vector<quint32> fat_;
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
            if (body.size() >= 2 && dateFormatCode(formatCode(body, biff8_))) dateFormats_.insert(u16(body, 0));
            break;
        case 0x00E0:  // XF
            if (body.size() >= 4) xfs_.push_back(u16(body, 2));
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
            if (builtInDateFormat(format) || dateFormats_.count(format)) out.impossible_date = true;
        }
    }
    int bofs_ = 0;
    bool biff8_ = true;
    bool globals_ = true;
    std::set<int> dateFormats_;
    std::vector<quint16> xfs_;
};

}  // namespace

workbook_scan scanWorkbook(QIODevice& file) {
    compound_file cf(file);
    if (!cf.open()) return {};
    const QByteArray stream = cf.stream({QStringLiteral("Workbook"), QStringLiteral("Book")});
    record_scan scan;
    for (qsizetype at = 0; at + 4 <= stream.size();) {
        const quint16 type = u16(stream, at);
        const qsizetype length = u16(stream, at + 2);
        if (at + 4 + length > stream.size()) break;
        scan.record(type, stream.mid(at + 4, length));
        at += 4 + length;
    }
    return scan.out;
}

}  // namespace xls
