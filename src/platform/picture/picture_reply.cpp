/*
 * Builds and checks the byte records that pass between the program and a picture-reading child.
 * encodeRequest and decodeRequestHead carry a request one way; the hello, announce, frame and end
 * encoders carry the reply back; reply_reader parses a reply as its bytes arrive. Every integer is
 * written by put32 or put64 as little endian after a one-byte tag, and get32 counts its fields
 * from just past that tag. reply_reader keeps partial state between calls (a half-read head in
 * head_, a frame being filled through pixels_, a reason being filled), so bytes may arrive split
 * anywhere. advance drives the loop and head_done checks each whole head and sets up what follows
 * it; once fail has run, every later read returns bad.
 */
#include "platform/picture/picture_reply.h"

#include <QIODevice>
#include <QtEndian>

#include "platform/file_names.h"
#include <algorithm>
#include <cstring>
#include <limits>

namespace plat {

namespace {

// Keeps only the low 32 bits of v; the callers shown pass values that already fit an int32,
// clamping where the source is wider.
void put32(QByteArray& out, qint64 v) {
    char b[4];
    qToLittleEndian<qint32>(qint32(v), b);
    out.append(b, 4);
}

void put64(QByteArray& out, qint64 v) {
    char b[8];
    qToLittleEndian<qint64>(v, b);
    out.append(b, 8);
}

// field counts 32-bit fields after the one-byte tag, so field 0 sits at offset 1 and field 10 at
// offset 41; get64 takes a raw byte offset instead.
qint32 get32(const char* p, int field) { return qFromLittleEndian<qint32>(p + 1 + 4 * field); }
qint64 get64(const char* p, int at) { return qFromLittleEndian<qint64>(p + at); }

bool within(qint64 v, qint64 low, qint64 high) { return v >= low && v <= high; }

// Flag bits of a request; decodeRequestHead refuses any other bit.
constexpr qint32 kAllFrames = 1, kDocument = 2;

// The fixed part of each record, its tag included.
constexpr qsizetype kHelloBytes = 9, kAnnounceBytes = 21, kFrameHeadBytes = 17, kEndHeadBytes = 45;

}  // namespace

// An empty shown size goes out as 0 x 0. A document request must carry no path and any other
// request a path, so document true with path "a" makes the last test true and returns empty.
QByteArray encodeRequest(const request_record& r) {
    const QByteArray path = file_name_bytes(r.path);
    const int w = r.shown.isEmpty() ? 0 : r.shown.width(), h = r.shown.isEmpty() ? 0 : r.shown.height();
    if (r.frame < 0 || !within(w, 0, kMaxRequestSide) || !within(h, 0, kMaxRequestSide) ||
        !within(r.maxSide, 1, kMaxRequestSide) || r.maxPixels < 1 || !within(r.cpuMs, 0, kMaxRequestCpuMs) ||
        path.size() > kMaxRequestPathBytes || r.data.size() > kMaxRequestDataBytes || r.document == !path.isEmpty())
        return {};
    QByteArray out;
    out.reserve(kRequestHeadBytes + path.size() + r.data.size());
    out.append('Q');
    // Ten int32 fields after 'Q', so the head is kRequestHeadBytes (41) bytes; the path bytes and
    // then the data follow it.
    for (qint64 v : {qint64(r.id), qint64(r.frame), qint64((r.all_frames ? kAllFrames : 0) | (r.document ? kDocument : 0)),
                     qint64(w), qint64(h), qint64(r.maxSide), qint64(r.maxPixels), qint64(r.cpuMs),
                     qint64(path.size()), qint64(r.data.size())})
        put32(out, v);
    return out + path + r.data;
}

// p must hold kRequestHeadBytes bytes. Every field is stored in *out and the two lengths before
// the checks run, so they are filled even when false is returned. Beyond encodeRequest's checks,
// this also refuses unknown flag bits and data on a request that is not a document.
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
           within(out->cpuMs, 0, kMaxRequestCpuMs) && within(*pathBytes, 0, kMaxRequestPathBytes) &&
           within(*dataBytes, 0, kMaxRequestDataBytes) && out->document == (*pathBytes == 0) &&
           (out->document || *dataBytes == 0);
}

QByteArray encodeHello(qint64 idleKb) {
    QByteArray out;
    out.append('H');
    put32(out, kReplyProtocol);
    // Clamped so a negative or oversized kB count cannot wrap when put32 truncates it; the reader
    // refuses a negative value.
    put32(out, std::clamp<qint64>(idleKb, 0, std::numeric_limits<qint32>::max()));
    return out;
}

QByteArray encodeAnnounce(QSize natural, int frames, int firstCpuMs, int nextCpuMs) {
    QByteArray out;
    out.append('A');
    // Only the natural size is clamped at 0; frames and the CPU figures go as given, and the
    // reader fails unless frames is within 1..kMaxReplyFrames and each CPU figure within
    // 1..kMaxRequestCpuMs.
    for (int v : {std::max(0, natural.width()), std::max(0, natural.height()), frames, firstCpuMs, nextCpuMs})
        put32(out, v);
    return out;
}

QByteArray encodeFrameHead(int index, int count, QSize size) {
    QByteArray out;
    out.append('F');
    for (int v : {index, count, size.width(), size.height()}) put32(out, v);
    return out;
}

// The image is taken to be ARGB32. Only each row's first width x 4 bytes are copied, dropping any
// padding, so the pixel part is exactly width x height x 4 bytes, the count reply_reader takes
// after the head.
QByteArray encodeFrameRecord(int index, int count, const QImage& argb32) {
    QByteArray out = encodeFrameHead(index, count, argb32.size());
    const qsizetype row = qsizetype(argb32.width()) * 4;
    out.reserve(out.size() + row * argb32.height());
    for (int y = 0; y < argb32.height(); ++y) out.append(reinterpret_cast<const char*>(argb32.constScanLine(y)), row);
    return out;
}

QByteArray encodeEndRecord(qint32 id, reply_status status, int count, QSize natural, const QString& reason,
                           const limit_breach& breach) {
    QByteArray text = reason.toUtf8();
    // Past kMaxReasonBytes, keeps the first 2048 UTF-16 units. Each unit encodes to at most 3
    // UTF-8 bytes (a surrogate pair to 4 for two units), so the text stays at or under 6144 bytes.
    if (text.size() > kMaxReasonBytes) text = reason.left(kMaxReasonBytes / 4).toUtf8();
    QByteArray out;
    out.append('E');
    put32(out, id);
    put32(out, qint32(status));
    put32(out, count);
    put32(out, std::max(0, natural.width()));
    put32(out, std::max(0, natural.height()));
    // With the tag, six int32 fields, two int64 fields and the length, the head is kEndHeadBytes
    // (45) bytes; the reason bytes follow.
    put32(out, qint32(breach.kind));
    put64(out, breach.announced);
    put64(out, breach.limit);
    put32(out, text.size());
    return out + text;
}

reply_reader::reply_reader(QSize shown, int maxSide, qint64 maxPixels, qint32 id, bool hello, bool all_frames)
    : shown_(shown), maxSide_(maxSide), maxPixels_(maxPixels), id_(id), hello_(hello), all_(all_frames) {}

// With shown set, only that exact size passes. Otherwise, for example with maxSide 100 and
// maxPixels 5000, 80 x 80 fails (6400 pixels) and 50 x 100 passes.
bool reply_reader::fits(QSize s) const {
    if (!shown_.isEmpty()) return s == shown_;
    return s.width() >= 1 && s.height() >= 1 && s.width() <= maxSide_ && s.height() <= maxSide_ &&
           qint64(s.width()) * s.height() <= maxPixels_;
}

// Drops every buffer and image and sets bad_, which advance checks first, so nothing is read
// again.
reply_reader::step reply_reader::fail() {
    bad_ = true;
    pending_.clear();
    head_.clear();
    frame_ = spare_ = QImage();
    pixelsLeft_ = reasonLeft_ = 0;
    return step::bad;
}

// Kept only when no other QImage shares the pixels, so writing the next frame into them cannot
// change an image the caller still holds; other formats are dropped.
void reply_reader::recycle(QImage&& done) {
    if (!done.isNull() && done.isDetached() && done.format() == QImage::Format_ARGB32) spare_ = std::move(done);
}

// Where the bytes come from: what read() was given, or a device.
struct reply_reader::source {
    QByteArray* pending = nullptr;
    QIODevice* device = nullptr;
    // A device read error (-1) counts as 0 bytes, which advance treats as not enough yet and
    // answers with more.
    qint64 take(char* into, qint64 max) {
        if (device) return std::max<qint64>(0, device->read(into, max));
        const qint64 n = std::min<qint64>(max, pending->size());
        std::memcpy(into, pending->constData(), size_t(n));
        pending->remove(0, n);
        return n;
    }
};

// Bytes left over from earlier calls stay in pending_ and are taken before these.
reply_reader::step reply_reader::read(const QByteArray& more) {
    pending_ += more;
    source from{&pending_, nullptr};
    return advance(from);
}

// Takes bytes straight from the device; pending_ is not consulted on this path.
reply_reader::step reply_reader::read(QIODevice& device) {
    source from{nullptr, &device};
    return advance(from);
}

// Each pass first finishes whatever is half done (draining after the end, pixels, then the reason)
// and only then starts or continues a record head.
reply_reader::step reply_reader::advance(source& from) {
    for (;;) {
        if (bad_) return step::bad;
        if (ended_) {
            char byte;
            while (from.take(&byte, 1) > 0) trailing_ = true;
            return step::end;
        }
        if (pixelsLeft_ > 0) {
            // Pixel bytes are copied straight into frame_'s buffer, moving pixels_ forward.
            const qint64 n = from.take(pixels_, pixelsLeft_);
            if (n == 0) return step::more;
            pixels_ += n;
            pixelsLeft_ -= n;
            if (pixelsLeft_ == 0) return step::frame;
            continue;
        }
        if (reasonLeft_ > 0) {
            // at is the offset of the first reason byte not yet filled.
            const qsizetype at = reasonBytes_.size() - reasonLeft_;
            const qint64 n = from.take(reasonBytes_.data() + at, reasonLeft_);
            if (n == 0) return step::more;
            reasonLeft_ -= n;
            if (reasonLeft_ == 0) {
                reason_ = QString::fromUtf8(reasonBytes_);
                ended_ = true;
                continue;  // whatever follows is trailing
            }
            continue;
        }
        if (head_.isEmpty()) {
            char tag;
            if (from.take(&tag, 1) == 0) return step::more;
            // A hello must come first when one is expected and never otherwise; head_done clears
            // hello_ once it is read.
            if (hello_ != (tag == 'H')) return fail();
            if (tag != 'H' && tag != 'A' && tag != 'F' && tag != 'E') return fail();
            head_.append(tag);
        }
        const char tag = head_[0];
        // need is the fixed head size for this tag, tag byte included.
        const qsizetype need = tag == 'H' ? kHelloBytes : tag == 'A' ? kAnnounceBytes : tag == 'F' ? kFrameHeadBytes
                                                                                                     : kEndHeadBytes;
        const qsizetype had = head_.size();
        // The head grows to need for the copy, then shrinks to what actually came, so a later call
        // resumes at the right offset.
        head_.resize(need);
        const qint64 n = from.take(head_.data() + had, need - had);
        head_.resize(had + n);
        if (head_.size() < need) return step::more;
        const step s = head_done();
        head_.clear();
        // more means the loop goes on into pixels, the reason, draining after the end, or the next
        // record.
        if (s != step::more) return s;
    }
}

// A record's head is whole: checked, and what follows it set up. `more`
// when the record goes on (pixels, a reason, the end's trailing bytes) or
// was the hello.
reply_reader::step reply_reader::head_done() {
    // The default case is 'E', since advance admits no tag other than H, A, F and E.
    const char* p = head_.constData();
    switch (p[0]) {
    case 'H':
        // The kB count is stored only after the checks pass, so idleKb() stays -1 on a bad hello.
        if (get32(p, 0) != kReplyProtocol || get32(p, 1) < 0) return fail();
        idleKb_ = get32(p, 1);
        hello_ = false;
        return step::more;
    case 'A': {
        // Each CPU figure must be at least 1 ms, while a request may send 0.
        const qint32 w = get32(p, 0), h = get32(p, 1), frames = get32(p, 2), first = get32(p, 3), next = get32(p, 4);
        // Once, before any frame.
        if (announcedOnce_ || frames_ > 0 || w < 0 || h < 0 || !within(frames, 1, kMaxReplyFrames) ||
            !within(first, 1, kMaxRequestCpuMs) || !within(next, 1, kMaxRequestCpuMs))
            return fail();
        announcedOnce_ = true;
        announced_ = QSize(w, h);
        announcedFrames_ = frames;
        firstCpuMs_ = first;
        nextCpuMs_ = next;
        return step::announce;
    }
    case 'F': {
        // Indices must rise but may skip: 0, 2, 5 pass with count 6, while a repeat or 1 after 2
        // fails. At most count frames may come, and only one unless all_ was asked. An announce is
        // not required first.
        const qint32 index = get32(p, 0), count = get32(p, 1), w = get32(p, 2), h = get32(p, 3);
        // Frames come in order, each once, within the count the first gave.
        if (count < 1 || count > kMaxReplyFrames || (frames_ > 0 && count != count_) || index < 0 ||
            index >= count || index <= frameIndex_ || frames_ >= count || (!all_ && frames_ > 0) || !fits(QSize(w, h)))
            return fail();
        // The spare buffer from recycle is reused when its size matches and nothing else shares
        // it; otherwise a new ARGB32 image is made.
        QImage img = spare_.size() == QSize(w, h) && spare_.isDetached() ? std::exchange(spare_, QImage())
                                                                          : QImage(w, h, QImage::Format_ARGB32);
        // The rows must lie back to back with no padding, because the pixels are written as one
        // run; a null image from a failed allocation also fails.
        if (img.isNull() || img.bytesPerLine() != qsizetype(w) * 4) return fail();
        ++frames_;
        frameIndex_ = index;
        count_ = count;
        frame_ = std::move(img);
        pixels_ = reinterpret_cast<char*>(frame_.bits());
        // For 3 x 2 this is 24 bytes. An untaken earlier frame was replaced above.
        pixelsLeft_ = qint64(w) * h * 4;
        return step::more;
    }
    default: {
        // n, the reason length, is field 10 (offset 41); the two int64 values sit at offsets 25
        // and 33.
        const qint32 id = get32(p, 0), status = get32(p, 1), count = get32(p, 2), nw = get32(p, 3), nh = get32(p, 4),
                     kind = get32(p, 5), n = get32(p, 10);
        const qint64 announced = get64(p, 25), limit = get64(p, 33);
        // A picture refused as too large names the frames its headers
        // told, however many.
        if (id != id_ || status < 0 || status > qint32(reply_status::damaged) || count < 0 ||
            (count > kMaxReplyFrames && status != qint32(reply_status::too_large)) ||
            (frames_ > 0 && count != count_) || nw < 0 || nh < 0 ||
            !within(kind, 0, qint32(picture_limit::scan_blocks)) || announced < 0 || limit < 0 || n < 0 ||
            n > kMaxReasonBytes)
            return fail();
        status_ = reply_status(status);
        count_ = count;
        natural_ = QSize(nw, nh);
        breach_ = limit_breach{picture_limit(kind), announced, limit};
        // After the end, frame() is null, so a caller must take the last frame when frame is
        // returned.
        frame_ = QImage();  // a frame whose pixels did not all come is none
        reasonBytes_ = QByteArray(n, Qt::Uninitialized);
        reasonLeft_ = n;
        // With no reason, the next pass goes straight to draining trailing bytes and returns end.
        ended_ = n == 0;  // else once the reason is in
        return step::more;
    }
    }
}

}  // namespace plat
