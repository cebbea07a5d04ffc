#pragma once
// What the program and a "picture_reader" child say to each other over the
// child's standard input and output. A child serves requests one at a time;
// the bytes it writes come from a process that has just decoded a file from
// outside, so the reading side checks every size and count against what it
// asked for and stops at the first record that does not fit. The child
// checks each request against the same limits before it reads its bytes.
//
// All numbers are int32, little endian, but those marked int64.
// Hello (child, once, before its first request): 'H', protocol version, the
// child's address space in kB before any picture (a measure of what it costs
// idle).
// Request (program): 'Q', id, frame, flags (1: all frames, 2: a document's
// picture), shown width, shown height, max side, max pixels, CPU
// milliseconds a frame at most (0: as the picture's work asks), path length,
// data length (bytes), the path (the file name's own bytes), the data.
// Announce (child, once the headers are read): 'A', natural width, natural
// height, frames, CPU milliseconds for the first frame handed over (for frame
// N of a GIF, the N + 1 frames read to reach it) and for each later one.
// Frame (child): 'F', index, frame count, width, height, width x height x 4
// bytes of pixels (ARGB32 rows, in this machine's byte order), each frame
// already resampled to the size shown.
// End (child, one per request): 'E', the request's id, status, frame count,
// natural width, natural height, the limit passed (picture_limit), what was
// announced (int64), the limit (int64), reason length (bytes), the reason in
// UTF-8 (at most kMaxReasonBytes).
// Nothing follows the end record: a child that writes more serves no other
// request, whether the bytes come with the end or after it; the reply
// itself is judged on what came up to its end.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include "platform/picture/picture_limits.h"

class QIODevice;

namespace plat {

// What the child itself can tell; the reading side adds what it sees of the
// child from outside (picture_status in picture_reader.h).
enum class reply_status : qint32 {
    ok = 0,
    refused = 1,  // not a picture that can be read
    out_of_memory = 2,
    too_large = 3,  // past a limit, from its headers (the end record says which)
    damaged = 4,    // a picture of a kind read here whose data does not decode
};

constexpr qint32 kReplyProtocol = 3;
constexpr int kMaxReasonBytes = 8192;
constexpr int kMaxReplyFrames = 1 << 20;
constexpr int kMaxRequestPathBytes = 1 << 16;
constexpr qint64 kMaxRequestDataBytes = qint64(512) << 20;
constexpr int kMaxRequestSide = 65535;
constexpr int kMaxRequestCpuMs = 3600000;
constexpr int kRequestHeadBytes = 1 + 10 * 4;

struct request_record {
    qint32 id = 0;
    qint32 frame = 0;
    bool all_frames = false;
    bool document = false;
    QSize shown;  // empty: frames at their own size, within maxSide and maxPixels
    qint32 maxSide = 0;
    qint32 maxPixels = 0;
    qint32 cpuMs = 0;  // a cap on each frame's CPU time; 0: none but the work's
    QString path;      // as file_names.h keeps names: its bytes go whole
    QByteArray data;   // a document's picture
};

// Empty when a field is outside its limits (the caller refuses such a read).
QByteArray encodeRequest(const request_record& request);
// The head (kRequestHeadBytes) of a request: false when it is no request or
// a field is outside its limits; the lengths of the path and the data that
// follow in *pathBytes and *dataBytes.
bool decodeRequestHead(const char* head, request_record* out, qint32* pathBytes, qint32* dataBytes);

QByteArray encodeHello(qint64 idleKb);
QByteArray encodeAnnounce(QSize natural, int frames, int firstCpuMs, int nextCpuMs);
// A frame's head; its pixels follow as the image holds them.
QByteArray encodeFrameHead(int index, int count, QSize size);
QByteArray encodeFrameRecord(int index, int count, const QImage& argb32);
QByteArray encodeEndRecord(qint32 id, reply_status status, int count, QSize natural, const QString& reason,
                           const limit_breach& breach = {});

// Reads one request's records as their bytes arrive. A frame's pixels go
// straight into its picture.
class reply_reader {
public:
    // Frames are expected at exactly `shown`, or, for an empty `shown`, at
    // any size within maxSide a side and maxPixels in all; the end must
    // carry `id`. Only a reply of all frames has more than one. A child's
    // first reply starts with its hello.
    reply_reader(QSize shown, int maxSide, qint64 maxPixels, qint32 id = 0, bool hello = false,
                 bool all_frames = true);

    enum class step { more, announce, frame, end, bad };
    // Takes the bytes given (after what is left over) and reads the next
    // record: `announce` with announced() set, `frame` with frame() set,
    // `end` with the fields below, `more` when its bytes are not all there
    // yet, `bad` for bytes that are not a consistent reply (nothing more is
    // read then). Once the end is read, asking again gives `end`; bytes
    // after it set trailing().
    step read(const QByteArray& more = QByteArray());
    // The same, taking what the device has.
    step read(QIODevice& device);

    int frameIndex() const { return frameIndex_; }
    const QImage& frame() const { return frame_; }
    QImage takeFrame() { return std::exchange(frame_, QImage()); }
    // A frame the caller is done with: its pixels hold the next frame of
    // that size (when nothing else holds them).
    void recycle(QImage&& done);
    // The announce record's fields.
    QSize announcedSize() const { return announced_; }
    int announcedFrames() const { return announcedFrames_; }
    int firstCpuMs() const { return firstCpuMs_; }
    int nextCpuMs() const { return nextCpuMs_; }
    reply_status status() const { return status_; }
    int count() const { return count_; }
    QSize natural() const { return natural_; }
    const QString& reason() const { return reason_; }
    const limit_breach& breach() const { return breach_; }
    bool ended() const { return ended_; }
    bool trailing() const { return trailing_; }
    // What the hello told (-1 before it, or when none was expected).
    qint64 idleKb() const { return idleKb_; }

private:
    struct source;
    step advance(source& from);
    step head_done();
    bool fits(QSize size) const;
    step fail();
    QByteArray pending_;  // bytes given to read() and not yet taken
    QByteArray head_;     // the record head read so far
    char* pixels_ = nullptr;  // where the frame's next bytes go
    qint64 pixelsLeft_ = 0;
    QByteArray reasonBytes_;
    qint64 reasonLeft_ = 0;
    QSize shown_;
    int maxSide_;
    qint64 maxPixels_;
    qint32 id_;
    bool hello_;  // still to come
    bool all_;
    qint64 idleKb_ = -1;
    bool announcedOnce_ = false;
    QSize announced_;
    int announcedFrames_ = 0, firstCpuMs_ = 0, nextCpuMs_ = 0;
    int frames_ = 0;  // frame records read
    int frameIndex_ = -1;
    QImage frame_, spare_;
    reply_status status_ = reply_status::refused;
    int count_ = 0;
    QSize natural_;
    QString reason_;
    limit_breach breach_;
    bool ended_ = false;
    bool trailing_ = false;
    bool bad_ = false;
};

}  // namespace plat
