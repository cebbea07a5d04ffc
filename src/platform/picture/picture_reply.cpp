#include "platform/picture/picture_reply.h"

#include <QtEndian>
#include <cstring>
#include <limits>

namespace plat {

namespace {

void put32(QByteArray& out, qint64 v) {
    char b[4];
    qToLittleEndian<qint32>(qint32(v), b);
    out.append(b, 4);
}

qint32 get32(const char* p, int field) { return qFromLittleEndian<qint32>(p + 1 + 4 * field); }

bool within(qint64 v, qint64 low, qint64 high) { return v >= low && v <= high; }

constexpr qint32 kAllFrames = 1, kDocument = 2;

}  // namespace

QByteArray encodeRequest(const request_record& r) {
    const QByteArray path = r.path.toUtf8();
    const int w = r.shown.isEmpty() ? 0 : r.shown.width(), h = r.shown.isEmpty() ? 0 : r.shown.height();
    if (r.frame < 0 || !within(w, 0, kMaxRequestSide) || !within(h, 0, kMaxRequestSide) ||
        !within(r.maxSide, 1, kMaxRequestSide) || r.maxPixels < 1 || !within(r.cpuMs, 1, kMaxRequestCpuMs) ||
        path.size() > kMaxRequestPathBytes || r.data.size() > kMaxRequestDataBytes || r.document == !path.isEmpty())
        return {};
    QByteArray out;
    out.reserve(kRequestHeadBytes + path.size() + r.data.size());
    out.append('Q');
    for (qint64 v : {qint64(r.id), qint64(r.frame), qint64((r.all_frames ? kAllFrames : 0) | (r.document ? kDocument : 0)),
                     qint64(w), qint64(h), qint64(r.maxSide), qint64(r.maxPixels), qint64(r.cpuMs),
                     qint64(path.size()), qint64(r.data.size())})
        put32(out, v);
    return out + path + r.data;
}

bool decodeRequestHead(const char* p, request_record* out, qint32* pathBytes, qint32* dataBytes) {
    if (p[0] != 'Q') return false;
    const qint32 flags = get32(p, 2), w = get32(p, 3), h = get32(p, 4);
    *out = request_record{};
    out->id = get32(p, 0);
    out->frame = get32(p, 1);
    out->all_frames = flags & kAllFrames;
    out->document = flags & kDocument;
    out->shown = QSize(w, h);
    out->maxSide = get32(p, 5);
    out->maxPixels = get32(p, 6);
    out->cpuMs = get32(p, 7);
    *pathBytes = get32(p, 8);
    *dataBytes = get32(p, 9);
    return out->frame >= 0 && (flags & ~(kAllFrames | kDocument)) == 0 && within(w, 0, kMaxRequestSide) &&
           within(h, 0, kMaxRequestSide) && within(out->maxSide, 1, kMaxRequestSide) && out->maxPixels >= 1 &&
           within(out->cpuMs, 1, kMaxRequestCpuMs) && within(*pathBytes, 0, kMaxRequestPathBytes) &&
           within(*dataBytes, 0, kMaxRequestDataBytes) && out->document == (*pathBytes == 0) &&
           (out->document || *dataBytes == 0);
}

QByteArray encodeHello(qint64 idleKb) {
    QByteArray out;
    out.append('H');
    put32(out, kReplyProtocol);
    put32(out, std::clamp<qint64>(idleKb, 0, std::numeric_limits<qint32>::max()));
    return out;
}

QByteArray encodeFrameRecord(int index, int count, const QImage& argb32) {
    QByteArray out;
    const qsizetype row = qsizetype(argb32.width()) * 4;
    out.reserve(17 + row * argb32.height());
    out.append('F');
    put32(out, index);
    put32(out, count);
    put32(out, argb32.width());
    put32(out, argb32.height());
    for (int y = 0; y < argb32.height(); ++y) out.append(reinterpret_cast<const char*>(argb32.constScanLine(y)), row);
    return out;
}

QByteArray encodeEndRecord(qint32 id, reply_status status, int count, QSize natural, const QString& reason) {
    QByteArray text = reason.toUtf8();
    if (text.size() > kMaxReasonBytes) text = reason.left(kMaxReasonBytes / 4).toUtf8();
    QByteArray out;
    out.append('E');
    put32(out, id);
    put32(out, qint32(status));
    put32(out, count);
    put32(out, std::max(0, natural.width()));
    put32(out, std::max(0, natural.height()));
    put32(out, text.size());
    return out + text;
}

reply_reader::reply_reader(QSize shown, int maxSide, qint64 maxPixels, qint32 id, bool hello, bool all_frames)
    : shown_(shown), maxSide_(maxSide), maxPixels_(maxPixels), id_(id), hello_(hello), all_(all_frames) {}

bool reply_reader::fits(QSize s) const {
    if (!shown_.isEmpty()) return s == shown_;
    return s.width() >= 1 && s.height() >= 1 && s.width() <= maxSide_ && s.height() <= maxSide_ &&
           qint64(s.width()) * s.height() <= maxPixels_;
}

reply_reader::step reply_reader::fail() {
    bad_ = true;
    buffer_.clear();
    at_ = 0;
    return step::bad;
}

reply_reader::step reply_reader::read(const QByteArray& more) {
    if (ended_ && more.isEmpty()) return step::end;  // asked again: nothing new
    if (bad_ || ended_) return step::bad;
    if (at_ > 0 && !more.isEmpty()) {
        buffer_.remove(0, at_);
        at_ = 0;
    }
    buffer_ += more;
    qsizetype left = buffer_.size() - at_;
    if (left < 1) return step::more;
    const char* p = buffer_.constData() + at_;
    if (hello_) {
        if (p[0] != 'H') return fail();
        if (left < 9) return step::more;
        if (get32(p, 0) != kReplyProtocol || get32(p, 1) < 0) return fail();
        idleKb_ = get32(p, 1);
        hello_ = false;
        at_ += 9;
        left -= 9;
        p += 9;
        if (left < 1) return step::more;
    }
    if (p[0] == 'F') {
        if (left < 17) return step::more;
        const qint32 index = get32(p, 0), count = get32(p, 1), w = get32(p, 2), h = get32(p, 3);
        // Frames come in order, each once, within the count the first gave.
        if (count < 1 || count > kMaxReplyFrames || (frames_ > 0 && count != count_) || index < 0 ||
            index >= count || index <= frameIndex_ || frames_ >= count || (!all_ && frames_ > 0) || !fits(QSize(w, h)))
            return fail();
        const qint64 bytes = qint64(w) * h * 4;
        if (left - 17 < bytes) return step::more;
        QImage img(w, h, QImage::Format_ARGB32);
        if (img.isNull()) return fail();
        const char* px = p + 17;
        for (int y = 0; y < h; ++y) std::memcpy(img.scanLine(y), px + qint64(y) * w * 4, size_t(w) * 4);
        at_ += 17 + bytes;
        ++frames_;
        frameIndex_ = index;
        count_ = count;
        frame_ = std::move(img);
        return step::frame;
    }
    if (p[0] == 'E') {
        if (left < 25) return step::more;
        const qint32 id = get32(p, 0), status = get32(p, 1), count = get32(p, 2), nw = get32(p, 3), nh = get32(p, 4),
                     n = get32(p, 5);
        if (id != id_ || status < 0 || status > qint32(reply_status::out_of_memory) || count < 0 ||
            count > kMaxReplyFrames || (frames_ > 0 && count != count_) || nw < 0 || nh < 0 || n < 0 ||
            n > kMaxReasonBytes)
            return fail();
        if (left - 25 < n) return step::more;
        if (left - 25 > n) return fail();  // nothing may follow the end
        status_ = reply_status(status);
        count_ = count;
        natural_ = QSize(nw, nh);
        reason_ = QString::fromUtf8(p + 25, n);
        ended_ = true;
        buffer_.clear();
        at_ = 0;
        return step::end;
    }
    return fail();
}

}  // namespace plat
