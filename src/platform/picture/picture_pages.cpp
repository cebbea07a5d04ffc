#include "platform/picture/picture_pages.h"

#include "platform/image_size.h"

#include <QByteArray>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <map>
#include <set>
#include <utility>

namespace plat {

namespace {

int sideOf(quint64 v) { return int(std::min<quint64>(v, INT_MAX)); }

// ---- PNG ----------------------------------------------------------------------

// The PNG from `at` to `end`: its header chunk's size and samples, and the
// bytes of its picture data chunks (walked by their headers to the end
// chunk).
bool pngPage(QIODevice& d, qint64 at, qint64 end, picture_page* out) {
    if (!d.seek(at)) return false;
    const QByteArray h = d.read(33);
    if (h.size() < 26 || !h.startsWith(kPngSignature) || h.mid(12, 4) != "IHDR") return false;
    const auto* p = reinterpret_cast<const uchar*>(h.constData());
    out->size = QSize(sideOf(qFromBigEndian<quint32>(p + 16)), sideOf(qFromBigEndian<quint32>(p + 20)));
    const int bits = p[24], colour = p[25];
    const int samples = colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
    out->sample_bits = bits * samples;
    // As Qt's PNG reader makes it: grey in a byte or two, 16-bit colour in
    // eight, the rest in four.
    const bool grey = colour == 0;
    out->depth = bits == 16 ? (grey ? 16 : 64) : grey ? 8 : 32;
    out->coded = 0;
    for (qint64 chunk = at + 8; chunk + 8 <= end && d.seek(chunk);) {
        const QByteArray head = d.read(8);
        if (head.size() < 8) break;
        const qint64 length = qFromBigEndian<quint32>(head.constData());
        if (head.mid(4) == "IDAT") out->coded += std::min(length, std::max<qint64>(0, end - chunk - 12));
        if (head.mid(4) == "IEND") break;
        chunk += 12 + length;
    }
    return true;
}

// ---- TIFF ---------------------------------------------------------------------

class tiff_walk {
public:
    tiff_walk(QIODevice& d, bool motorola, bool big) : d_(d), motorola_(motorola), big_(big) {}

    // Reads the page whose directory is at `at`; false when it is not there.
    // With `whole` false only the next directory's place is read.
    bool page(quint64 at, bool whole, picture_page* out, quint64* next) {
        const int countBytes = big_ ? 8 : 2, entryBytes = big_ ? 20 : 12, nextBytes = big_ ? 8 : 4;
        if (at > quint64(d_.size()) || !d_.seek(qint64(at))) return false;
        const QByteArray c = d_.read(countBytes);
        if (c.size() < countBytes) return false;
        const quint64 entries = number(c.constData(), countBytes);
        if (entries == 0 || entries > 65535) return false;
        const qint64 from = qint64(at) + countBytes;
        if (!whole) {
            if (!d_.seek(from + qint64(entries) * entryBytes)) return false;
            const QByteArray n = d_.read(nextBytes);
            *next = n.size() == nextBytes ? number(n.constData(), nextBytes) : 0;
            return true;
        }
        const QByteArray all = d_.read(qint64(entries) * entryBytes + nextBytes);
        if (all.size() < qint64(entries) * entryBytes) return false;
        *next = all.size() == qint64(entries) * entryBytes + nextBytes
                    ? number(all.constData() + entries * entryBytes, nextBytes)
                    : 0;
        quint64 width = 0, height = 0, samples = 1, bits = 1, photometric = 1, format = 1;
        quint64 strips = 0, tiles = 0;
        for (quint64 i = 0; i < entries; ++i) {
            const char* e = all.constData() + i * entryBytes;
            const entry en{quint16(number(e, 2)), quint16(number(e + 2, 2)), number(e + 4, big_ ? 8 : 4),
                           QByteArray(e + (big_ ? 12 : 8), big_ ? 8 : 4)};
            switch (en.tag) {
            case 256:
                width = value(en, 0);
                break;
            case 257:
                height = value(en, 0);
                break;
            case 258:
                bits = most(en);
                break;
            case 262:
                photometric = value(en, 0);
                break;
            case 277:
                samples = value(en, 0);
                break;
            case 279:
                strips = sum(en);
                break;
            case 325:
                tiles = sum(en);
                break;
            case 339:
                format = most(en);
                break;
            default:
                break;
            }
        }
        out->size = QSize(sideOf(width), sideOf(height));
        // Counts past any real picture's are held where their product cannot wrap.
        out->sample_bits = int(std::min<quint64>(std::min<quint64>(samples, 65535) * std::min<quint64>(bits, 65535), INT_MAX));
        out->coded = qint64(std::min<quint64>(tiles > 0 ? tiles : strips, quint64(d_.size())));
        out->depth = decodedDepth(samples, bits, photometric, format == 3);
        return true;
    }

private:
    struct entry {
        quint16 tag, type;
        quint64 count;
        QByteArray inline_;
    };

    quint64 number(const char* p, int bytes) const {
        const auto* u = reinterpret_cast<const uchar*>(p);
        switch (bytes) {
        case 1:
            return u[0];
        case 2:
            return motorola_ ? qFromBigEndian<quint16>(u) : qFromLittleEndian<quint16>(u);
        case 4:
            return motorola_ ? qFromBigEndian<quint32>(u) : qFromLittleEndian<quint32>(u);
        default:
            return motorola_ ? qFromBigEndian<quint64>(u) : qFromLittleEndian<quint64>(u);
        }
    }
    // Bytes a value of the type takes; 0 for a type no size or count has.
    static int size_of(quint16 type) {
        switch (type) {
        case 1:
        case 6:
        case 7:
            return 1;  // byte, signed byte, undefined
        case 3:
        case 8:
            return 2;  // short, signed short
        case 4:
        case 9:
        case 13:
            return 4;  // long, signed long, IFD
        case 16:
        case 17:
        case 18:
            return 8;  // long8, signed long8, IFD8
        default:
            return 0;
        }
    }
    // The values of an entry, from the entry or from where it points: at
    // most `most` of them.
    QByteArray values(const entry& e, quint64 most) {
        const int size = size_of(e.type);
        if (size == 0 || e.count == 0) return {};
        // No more values than the file could hold.
        const quint64 n = std::min({e.count, most, quint64(d_.size()) / size + 1});
        if (e.count <= quint64(e.inline_.size() / size)) return e.inline_.left(qsizetype(n * size));
        const quint64 at = number(e.inline_.constData(), e.inline_.size());
        if (at >= quint64(d_.size()) || !d_.seek(qint64(at))) return {};
        return d_.read(qint64(std::min<quint64>(n * size, quint64(d_.size()) - at)));
    }
    quint64 value(const entry& e, quint64 i) {
        const int size = size_of(e.type);
        const QByteArray v = values(e, i + 1);
        return size > 0 && quint64(v.size()) >= (i + 1) * size ? number(v.constData() + i * size, size) : 0;
    }
    // The largest of a few values (a sample's bits, given for each sample).
    quint64 most(const entry& e) {
        const int size = size_of(e.type);
        const QByteArray v = values(e, 16);
        quint64 m = 0;
        for (qsizetype i = 0; size > 0 && i + size <= v.size(); i += size)
            m = std::max(m, number(v.constData() + i, size));
        return m;
    }
    // The sum of a strip's or tile's byte counts; an array met again (pages
    // may share one) is read once.
    quint64 sum(const entry& e) {
        const int size = size_of(e.type);
        if (size == 0) return 0;
        const auto key = std::make_pair(e.inline_, e.count);
        if (const auto it = sums_.find(key); it != sums_.end()) return it->second;
        quint64 total = 0;
        const QByteArray v = values(e, e.count);
        // No more than the file holds, whatever the counts say.
        const quint64 file = quint64(d_.size());
        for (qsizetype i = 0; i + size <= v.size(); i += size)
            total = std::min(file, total + std::min(file, number(v.constData() + i, size)));
        sums_.emplace(key, total);
        return total;
    }
    // The form Qt's TIFF reader makes: black and white in a bit, grey in a
    // byte or two, 16-bit colour in eight bytes, floating point colour in
    // eight or sixteen, anything else in four.
    static int decodedDepth(quint64 samples, quint64 bits, quint64 photometric, bool floating) {
        if (samples == 1 && photometric <= 1 && !floating) return bits == 1 ? 1 : bits <= 8 ? 8 : bits <= 16 ? 16 : 32;
        if (samples >= 2 && floating) return bits <= 16 ? 64 : 128;
        if (samples >= 2 && bits == 16) return 64;
        return 32;
    }

    QIODevice& d_;
    const bool motorola_, big_;
    std::map<std::pair<QByteArray, quint64>, quint64> sums_;
};

void tiffPages(QIODevice& d, int most, bool countRest, picture_pages* out) {
    if (!d.seek(0)) return;
    const QByteArray h = d.read(16);
    if (h.size() < 8) return;
    const bool motorola = h.startsWith("MM");
    if (!motorola && !h.startsWith("II")) return;
    const auto* p = reinterpret_cast<const uchar*>(h.constData());
    const int version = motorola ? qFromBigEndian<quint16>(p + 2) : qFromLittleEndian<quint16>(p + 2);
    const bool big = version == 43;
    if (version != 42 && !(big && h.size() == 16)) return;
    quint64 at = big ? (motorola ? qFromBigEndian<quint64>(p + 8) : qFromLittleEndian<quint64>(p + 8))
                     : (motorola ? qFromBigEndian<quint32>(p + 4) : qFromLittleEndian<quint32>(p + 4));
    tiff_walk walk(d, motorola, big);
    std::set<quint64> seen;
    const int last = countRest ? kMaxCountedPages : most;
    while (at != 0 && out->count < last && seen.insert(at).second) {
        picture_page page;
        const bool whole = out->count < most;
        if (!walk.page(at, whole, &page, &at)) break;
        if (whole) out->pages.push_back(page);
        ++out->count;
    }
}

// ---- icons ----------------------------------------------------------------------

// An icon's directory (a 6-byte header, then an entry of 16 bytes a
// picture): each picture stored as PNG, told by its own header, or as a
// bitmap, whose entry says its size (0 for 256), as does its own header
// (twice the height, for the mask): the larger counts.
void iconPages(QIODevice& d, int most, picture_pages* out) {
    if (!d.seek(0)) return;
    const QByteArray h = d.read(6);
    if (h.size() < 6) return;
    const auto* p = reinterpret_cast<const uchar*>(h.constData());
    const int type = qFromLittleEndian<quint16>(p + 2);
    if (qFromLittleEndian<quint16>(p) != 0 || (type != 1 && type != 2)) return;
    out->count = qFromLittleEndian<quint16>(p + 4);
    if (out->count == 0) return;
    for (int i = 0; i < std::min(out->count, most) && d.seek(6 + 16 * qint64(i)); ++i) {
        const QByteArray e = d.read(16);
        if (e.size() < 16) break;
        const auto* q = reinterpret_cast<const uchar*>(e.constData());
        const qint64 length = qFromLittleEndian<quint32>(q + 8), at = qFromLittleEndian<quint32>(q + 12);
        picture_page page;
        const bool png =
            d.seek(at) && d.peek(8) == kPngSignature && pngPage(d, at, std::min(d.size(), at + length), &page);
        page.coded = std::clamp<qint64>(d.size() - at, 0, length);
        if (!png) {
            QSize s(q[0] == 0 ? 256 : q[0], q[1] == 0 ? 256 : q[1]);
            if (d.seek(at)) {
                const QByteArray b = d.read(16);
                if (b.size() >= 16 && qFromLittleEndian<quint32>(b.constData()) >= 12) {
                    const auto* r = reinterpret_cast<const uchar*>(b.constData());
                    const qint64 w = std::abs(qint64(qFromLittleEndian<qint32>(r + 4)));
                    const qint64 hh = std::abs(qint64(qFromLittleEndian<qint32>(r + 8))) / 2;
                    s = s.expandedTo(QSize(sideOf(quint64(w)), sideOf(quint64(hh))));
                    page.sample_bits = qFromLittleEndian<quint16>(r + 14);
                }
            }
            page.size = s;
            page.depth = 32;
        }
        out->pages.push_back(page);
    }
}

// ---- PBM, PGM, PPM ----------------------------------------------------------------

// The magic, then width, height and (but for black and white) the largest
// sample value, in text, comments running from '#' to the line's end.
void netpbmPage(QIODevice& d, picture_pages* out) {
    if (!d.seek(0)) return;
    const QByteArray head = d.peek(4096);
    if (head.size() < 2 || head[0] != 'P' || head[1] < '1' || head[1] > '6') return;
    const char kind = head[1];
    const bool mono = kind == '1' || kind == '4';
    qint64 numbers[3] = {-1, -1, 1};
    qsizetype at = 2;
    for (int i = 0; i < (mono ? 2 : 3); ++i) {
        while (at < head.size() && (std::isspace(uchar(head[at])) || head[at] == '#')) {
            if (head[at] == '#')
                while (at < head.size() && head[at] != '\n') ++at;
            else
                ++at;
        }
        if (at >= head.size() || !std::isdigit(uchar(head[at]))) return;
        qint64 n = 0;
        while (at < head.size() && std::isdigit(uchar(head[at])) && n <= INT_MAX) n = n * 10 + (head[at++] - '0');
        numbers[i] = n;
    }
    picture_page page;
    page.size = QSize(sideOf(quint64(numbers[0])), sideOf(quint64(numbers[1])));
    const bool colour = kind == '3' || kind == '6';
    const int sample = mono ? 1 : numbers[2] > 255 ? 16 : 8;
    page.sample_bits = sample * (colour ? 3 : 1);
    page.depth = mono ? 1 : colour ? 32 : 8;
    const bool text = kind <= '3';
    const qint64 data = std::max<qint64>(0, d.size() - at - 1);
    // Binary rows are no more than the file holds (a header may announce
    // more than a 64-bit count of bytes).
    const qint64 row = (qint64(page.size.width()) * page.sample_bits + 7) / 8;
    const qint64 rows = page.size.height();
    page.coded = text || (rows > 0 && row > data / rows) ? data : row * rows;
    out->pages.push_back(page);
    out->count = 1;
}

}  // namespace

picture_pages read_picture_pages(QIODevice& picture, int most, bool countRest) {
    picture_pages out;
    if (!picture.seek(0)) return out;
    const QByteArray head = picture.peek(8);
    most = std::max(1, most);
    if (head.startsWith("II") || head.startsWith("MM")) {
        tiffPages(picture, most, countRest, &out);
    } else if (head == kPngSignature) {
        picture_page page;
        if (pngPage(picture, 0, picture.size(), &page)) {
            out.pages.push_back(page);
            out.count = 1;
        }
    } else if (head.startsWith('P')) {
        netpbmPage(picture, &out);
    } else if (head.size() >= 4 && head[0] == 0 && head[1] == 0) {
        iconPages(picture, most, &out);
    }
    if (out.pages.empty()) out = picture_pages();
    picture.seek(0);
    return out;
}

QSize first_page_size(QIODevice& picture) {
    const picture_pages pages = read_picture_pages(picture, 1, false);
    if (pages.pages.empty()) return {};
    const QSize s = pages.pages.front().size;
    return s.width() > 0 && s.height() > 0 ? s : QSize();
}

}  // namespace plat
