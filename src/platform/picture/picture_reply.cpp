#include "platform/picture/picture_reply.h"

#include <QtEndian>
#include <cstring>

namespace plat {

namespace {

void put32(QByteArray& out, qint64 v) {
    char b[4];
    qToLittleEndian<qint32>(qint32(v), b);
    out.append(b, 4);
}

}  // namespace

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

QByteArray encodeEndRecord(reply_status status, int count, QSize natural, const QString& reason) {
    QByteArray text = reason.toUtf8();
    if (text.size() > kMaxReasonBytes) text = reason.left(kMaxReasonBytes / 4).toUtf8();
    QByteArray out;
    out.append('E');
    put32(out, qint32(status));
    put32(out, count);
    put32(out, std::max(0, natural.width()));
    put32(out, std::max(0, natural.height()));
    put32(out, text.size());
    return out + text;
}

reply_reader::reply_reader(QSize shown, int maxSide, qint64 maxPixels)
    : shown_(shown), maxSide_(maxSide), maxPixels_(maxPixels) {}

bool reply_reader::fits(QSize s) const {
    if (!shown_.isEmpty()) return s == shown_;
    return s.width() >= 1 && s.height() >= 1 && s.width() <= maxSide_ && s.height() <= maxSide_ &&
           qint64(s.width()) * s.height() <= maxPixels_;
}

reply_reader::step reply_reader::read(const QByteArray& more) {
    if (ended_ && more.isEmpty()) return step::end;  // asked again: nothing new
    if (bad_ || ended_) return step::bad;
    if (at_ > 0 && !more.isEmpty()) {
        buffer_.remove(0, at_);
        at_ = 0;
    }
    buffer_ += more;
    const qsizetype left = buffer_.size() - at_;
    if (left < 1) return step::more;
    const char* p = buffer_.constData() + at_;
    auto i32 = [p](int field) { return qFromLittleEndian<qint32>(p + 1 + 4 * field); };
    auto fail = [this] {
        bad_ = true;
        buffer_.clear();
        at_ = 0;
        return step::bad;
    };
    if (p[0] == 'F') {
        if (left < 17) return step::more;
        const qint32 index = i32(0), count = i32(1), w = i32(2), h = i32(3);
        // Frames come in order, each once, within the count the first gave.
        if (count < 1 || count > kMaxReplyFrames || (frames_ > 0 && count != count_) || index < 0 ||
            index >= count || index <= frameIndex_ || frames_ >= count || !fits(QSize(w, h)))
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
        if (left < 21) return step::more;
        const qint32 status = i32(0), count = i32(1), nw = i32(2), nh = i32(3), n = i32(4);
        if (status < 0 || status > qint32(reply_status::out_of_memory) || count < 0 || count > kMaxReplyFrames ||
            (frames_ > 0 && count != count_) || nw < 0 || nh < 0 || n < 0 || n > kMaxReasonBytes)
            return fail();
        if (left - 21 < n) return step::more;
        if (left - 21 > n) return fail();  // nothing may follow the end
        status_ = reply_status(status);
        count_ = count;
        natural_ = QSize(nw, nh);
        reason_ = QString::fromUtf8(p + 21, n);
        ended_ = true;
        buffer_.clear();
        at_ = 0;
        return step::end;
    }
    return fail();
}

}  // namespace plat
