#pragma once
// What the program and a "picture_reader" child say to each other over the
// child's standard input and output. A child serves requests one at a time;
// the bytes it writes come from a process that has just decoded a file from
// outside, so the reading side checks every size and count against what it
// asked for and stops at the first record that does not fit. The child
// checks each request against the same limits before it reads its bytes.
//
// All numbers are int32, little endian.
// Hello (child, once, before its first request): 'H', protocol version, the
// child's address space in kB before any picture (a measure of what it costs
// idle).
// Request (program): 'Q', id, frame, flags (1: all frames, 2: a document's
// picture), shown width, shown height, max side, max pixels, CPU
// milliseconds, path length, data length (bytes), the path in UTF-8, the data.
// Frame (child): 'F', index, frame count, width, height, width x height x 4
// bytes of pixels (ARGB32 rows, in this machine's byte order), each frame
// already resampled to the size shown.
// End (child, one per request): 'E', the request's id, status, frame count,
// natural width, natural height, reason length (bytes), the reason in UTF-8
// (at most kMaxReasonBytes).
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace plat {

// What the child itself can tell; the reading side adds what it sees of the
// child from outside (picture_status in picture_reader.h).
enum class reply_status : qint32 { ok = 0, refused = 1, out_of_memory = 2 };

constexpr qint32 kReplyProtocol = 2;
constexpr int kMaxReasonBytes = 8192;
constexpr int kMaxReplyFrames = 1 << 20;
constexpr int kMaxRequestPathBytes = 1 << 16;
constexpr qint64 kMaxRequestDataBytes = qint64(512) << 20;
constexpr int kMaxRequestSide = 65535;
constexpr int kMaxRequestCpuMs = 60000;
constexpr int kRequestHeadBytes = 1 + 10 * 4;

struct request_record {
    qint32 id = 0;
    qint32 frame = 0;
    bool all_frames = false;
    bool document = false;
    QSize shown;  // empty: frames at their own size, within maxSide and maxPixels
    qint32 maxSide = 0;
    qint32 maxPixels = 0;
    qint32 cpuMs = 0;
    QString path;
    QByteArray data;  // a document's picture
};

// Empty when a field is outside its limits (the caller refuses such a read).
QByteArray encodeRequest(const request_record& request);
// The head (kRequestHeadBytes) of a request: false when it is no request or
// a field is outside its limits; the lengths of the path and the data that
// follow in *pathBytes and *dataBytes.
bool decodeRequestHead(const char* head, request_record* out, qint32* pathBytes, qint32* dataBytes);

QByteArray encodeHello(qint64 idleKb);
QByteArray encodeFrameRecord(int index, int count, const QImage& argb32);
QByteArray encodeEndRecord(qint32 id, reply_status status, int count, QSize natural, const QString& reason);

// Reads one request's records as their bytes arrive.
class reply_reader {
public:
    // Frames are expected at exactly `shown`, or, for an empty `shown`, at
    // any size within maxSide a side and maxPixels in all; the end must
    // carry `id`. Only a reply of all frames has more than one. A child's
    // first reply starts with its hello.
    reply_reader(QSize shown, int maxSide, qint64 maxPixels, qint32 id = 0, bool hello = false,
                 bool all_frames = true);

    enum class step { more, frame, end, bad };
    // Takes the bytes given (appended to what is left over) and reads the
    // next record: `frame` with frame() set, `end` with the fields below,
    // `more` when its bytes are not all there yet, `bad` for bytes that are
    // not a consistent reply (nothing more is read then). Once the end is
    // read, asking again gives `end`; bytes after it are `bad`.
    step read(const QByteArray& more = QByteArray());

    int frameIndex() const { return frameIndex_; }
    const QImage& frame() const { return frame_; }
    QImage takeFrame() { return std::exchange(frame_, QImage()); }
    reply_status status() const { return status_; }
    int count() const { return count_; }
    QSize natural() const { return natural_; }
    const QString& reason() const { return reason_; }
    bool ended() const { return ended_; }
    // What the hello told (-1 before it, or when none was expected).
    qint64 idleKb() const { return idleKb_; }

private:
    bool fits(QSize size) const;
    step fail();
    QByteArray buffer_;
    qsizetype at_ = 0;
    QSize shown_;
    int maxSide_;
    qint64 maxPixels_;
    qint32 id_;
    bool hello_;  // still to come
    bool all_;
    qint64 idleKb_ = -1;
    int frames_ = 0;  // frame records read
    int frameIndex_ = -1;
    QImage frame_;
    reply_status status_ = reply_status::refused;
    int count_ = 0;
    QSize natural_;
    QString reason_;
    bool ended_ = false;
    bool bad_ = false;
};

}  // namespace plat
