#pragma once
// Every picture the program shows is decoded by a child program
// "picture_reader" beside it (or the one $LED_PICTURE_READER names), never in
// the program itself. A few children serve reads in turn: started when first
// needed, kept for the next reads (at most four), ended after kPictureIdleMs
// without one and with the application; a child also ends when its standard
// input closes, and with the thread that started it (a signal the kernel
// sends, set before the child runs), so none outlives the program.
//
// A child limits itself once, before any picture, with hard limits: its
// address space to what it uses then plus kPictureMemoryBudget, its CPU time
// over its life to kPictureReaderLifeCpuSeconds, no core file
// ($LED_PICTURE_MEMORY_MB may set a smaller budget). For each
// request it reads the picture's headers (CPU time in proportion to the
// file's bytes), refuses a picture past the limits of picture_limits.h from
// them, and gives each frame the CPU time its announced work asks for (a
// timer whose signal ends it). It hands back only the frames at the size
// asked for, so the program never holds a picture larger than it shows;
// whatever a file's headers or data claim, a read costs the program no more
// than that.
//
// The program waits for the headers as long as picture_wall_ms gives for
// their CPU time, then for each frame as long as it gives for the frame's,
// counting only its own waits (its own work between frames is not the
// child's); a child that makes no progress (neither runs nor waits for the
// disk while nothing is left for it to read or write) is ended after
// kPictureStallMs. A child that ran out of memory, was ended, crashed,
// answered what was not asked, wrote past its answer, or whose address space
// or CPU time has grown past what a fresh one allows, serves no other read.
// A synchronous read (picture_read) waits without an event loop, in slices of
// at most kPictureSliceMs, asking its caller between slices (from
// kPictureFirstAskMs on) whether to go on; an asynchronous one (PictureJob)
// reports through finished(). Either way, whatever the outcome, the child is
// back among the idle ones or gone when the read is over or its object is
// destroyed. Reads on a thread other than the application's each start a
// child of their own (that thread needs Qt's event dispatcher, as any
// QThread has, and must outlive the read) and end it after the read.
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/picture/picture_limits.h"

namespace plat {

constexpr qint64 kPictureMemoryBudget = qint64(500) << 20;  // bytes
constexpr int kPictureReaderLifeCpuSeconds = 3600;
constexpr int kPictureSliceMs = 100;
// A synchronous read asks its caller whether to go on from this long on.
constexpr int kPictureFirstAskMs = 100;

// One wall limit for every read that sets none: the milliseconds in
// $LED_PICTURE_WALL_MS, or what was set here last; 0 (the default, and what
// 0 puts back): each read's own, from the work its picture announces.
int picture_wall_limit();
void set_picture_wall_limit(int ms);
// A cap on the CPU seconds of each frame: 1 to 3600 from
// $LED_PICTURE_CPU_SECONDS (read at each request); 0 (without it): none but
// the work's.
int picture_cpu_limit();
// Ends the idle children now (the next read starts another).
void end_idle_picture_readers();
// How long an idle child waits for another read: kPictureIdleMs, or what was
// set here last (0 puts back the default).
constexpr int kPictureIdleMs = 30000;
void set_picture_idle_limit(int ms);
// How far a child's address space may have grown since its start (heap a
// large picture left behind) for it to read another picture:
// kPictureReuseGrowthKb, or what was set here last (0 puts back the default).
// What it has left of its budget is then still past what a picture may
// take decoded (kPictureMaxDecodedBytes).
constexpr qint64 kPictureReuseGrowthKb = qint64(32) << 10;
void set_picture_reuse_growth(qint64 kb);

struct picture_request {
    QString path;      // the picture file; empty: `bytes` are the picture
    QByteArray bytes;  // the picture of a document, handed over on standard input
    int frame = 0;     // brought into the picture's frames
    bool all_frames = false;
    // Frames come resampled to this size (nearest pixel); empty: at their
    // own size, which must then stay within maxSide and maxPixels.
    QSize shown;
    int maxSide = 16384;
    qint64 maxPixels = qint64(64) << 20;
    int wall_ms = 0;  // 0: picture_wall_limit()
};

enum class picture_status {
    ok,
    refused,        // not a picture that can be read (detail says why)
    out_of_memory,  // past kPictureMemoryBudget
    out_of_time,    // past the CPU or the wall limit
    stopped,        // the caller asked to stop
    failed,         // the child ended without a consistent answer
    too_large,      // past a limit from its headers (`breach` says which)
    damaged,        // a picture whose data does not decode
    reader_missing,  // the child does not start
    stalled,        // the child made no progress
};

struct picture_result {
    picture_status status = picture_status::failed;
    QString detail;  // the child's reason (English), or what was seen of it
    int count = 0;   // the picture's frames
    QSize natural;   // its own size, when the child got that far
    limit_breach breach;  // for too_large
    int limit_ms = 0;     // for out_of_time: the CPU (cpu_time) or wall time it had
    bool cpu_time = false;
    QString reader;  // the child program
    bool ok() const { return status == picture_status::ok; }
    // Whether the failure is the picture's own (not a matter of time, of the
    // reader or of a stop): only such a one may be remembered for the file.
    bool pictures_own() const;
};

// "<file>: <reason>" for the operator, the reason in the windows' language
// (set_picture_wording); `name` is the file, or what stands for a picture
// without one.
QString picture_failure_text(const QString& name, const picture_result& result);
// The reason alone.
QString picture_reason(const picture_result& result);
using PictureWording = QString (*)(const char* key, const char* english, const char* chinese);
// Null puts back the English texts.
void set_picture_wording(PictureWording wording);
QString picture_text(const char* key, const char* english, const char* chinese);

class picture_child;

// A synchronous read. The child starts with the object.
class picture_read {
public:
    explicit picture_read(const picture_request& request);
    ~picture_read();
    picture_read(const picture_read&) = delete;
    picture_read& operator=(const picture_read&) = delete;

    // Waits for the next frame: true with *frame (ARGB32) and *index set;
    // false once the read is over (result() then says how). `goes_on` is
    // asked between slices; false ends the child (picture_status::stopped).
    bool next(QImage* frame, int* index, const std::function<bool()>& goes_on = {});
    // Ends the read early (the frames had are kept; status stays as it was).
    void stop();
    const picture_result& result() const;
    // The picture's frames, once the first frame has come.
    int count() const;

private:
    std::unique_ptr<picture_child> child_;
};

// One frame, synchronously: the frame `request.frame`, or null with the
// result saying why.
picture_result read_picture(const picture_request& request, QImage* frame,
                            const std::function<bool()>& goes_on = {});

// An asynchronous read: start() starts it, finished() follows from the event
// loop (never inside start()), with result() and frames() set. Destroying it
// ends the child and sends nothing.
class PictureJob : public QObject {
    Q_OBJECT
public:
    explicit PictureJob(const picture_request& request, QObject* parent = nullptr);
    ~PictureJob() override;
    void start();
    bool running() const;
    const picture_result& result() const;
    const std::vector<QImage>& frames() const { return frames_; }

signals:
    void finished();

private:
    void take();
    void finish();
    std::unique_ptr<picture_child> child_;
    std::vector<QImage> frames_;
    bool done_ = false;
};

}  // namespace plat
