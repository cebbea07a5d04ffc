#include "platform/picture/picture_reader.h"

#include "platform/picture/picture_children.h"
#include "platform/picture/picture_reply.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <csignal>
#include <limits>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_names.h"

namespace plat {

namespace {

int g_wall_ms = 0;

}  // namespace

int picture_wall_limit() {
    if (g_wall_ms > 0) return g_wall_ms;
    bool ok = false;
    const int named = qEnvironmentVariableIntValue("LED_PICTURE_WALL_MS", &ok);
    return ok && named > 0 ? named : 0;
}

void set_picture_wall_limit(int ms) { g_wall_ms = ms > 0 ? ms : 0; }

int picture_cpu_limit() {
    bool ok = false;
    const int named = qEnvironmentVariableIntValue("LED_PICTURE_CPU_SECONDS", &ok);
    return ok && named >= 1 && named <= kMaxRequestCpuMs / 1000 ? named : 0;
}

// One request and what its child has said of it so far. Its wall time runs
// only while the caller waits (`waiting`), and starts again with the time
// each part of the work is given: the headers, then each frame.
class picture_child {
public:
    explicit picture_child(const picture_request& r) : request_(r), fixed_wall_(r.wall_ms > 0 ? r.wall_ms : picture_wall_limit()) {}
    ~picture_child() { end(); }

    // Takes a child (the pool's, or one of its own off the window's thread)
    // and hands it the request.
    void start() {
        pool_ = reader_pool::here();
        child_ = pool_ ? pool_->take() : std::make_unique<reader_process>();
        request_record q;
        q.id = ++child_->requests_;
        q.frame = request_.frame;
        q.all_frames = request_.all_frames;
        q.document = request_.path.isEmpty();
        q.shown = request_.shown;
        q.maxSide = request_.maxSide;
        q.maxPixels = qint32(std::min<qint64>(request_.maxPixels, std::numeric_limits<qint32>::max()));
        q.cpuMs = picture_cpu_limit() * 1000;
        q.path = request_.path;
        q.data = request_.bytes;
        reader_.emplace(request_.shown, request_.maxSide, request_.maxPixels, q.id, child_->idleKb_ < 0,
                        request_.all_frames);
        struct stat st {};
        const qint64 bytes = q.document ? q.data.size() : regular_file_status(q.path, &st) == 0 ? st.st_size : 0;
        give(picture_header_cpu_ms(bytes), true);
        const QByteArray sent = encodeRequest(q);
        if (sent.isEmpty()) return over(picture_status::refused, QStringLiteral("a request beyond the reader's limits"));
        child_->process_.write(sent);
    }

    QProcess& process() { return child_->process_; }

    // The next record of what has arrived (reading what the pipe holds): an
    // announce or a frame gives the work after it its time.
    reply_reader::step record() {
        if (over_ || !child_) return reply_reader::step::bad;
        const reply_reader::step s = reader_->read(child_->process_);
        if (s == reply_reader::step::bad) return over(picture_status::failed, QStringLiteral("an answer that does not fit")), s;
        if (s == reply_reader::step::announce) give(reader_->firstCpuMs(), false);
        if (s == reply_reader::step::frame) give(reader_->nextCpuMs(), false);
        return s;
    }

    // The read is over: from the end record, or from how the child ended.
    void conclude() {
        if (over_) return;
        if (reader_ && reader_->ended()) {
            result_.count = reader_->count();
            result_.natural = reader_->natural();
            result_.detail = reader_->reason();
            result_.breach = reader_->breach();
            if (reader_->idleKb() >= 0) child_->idleKb_ = reader_->idleKb();
            switch (reader_->status()) {
            case reply_status::ok:
                return over(picture_status::ok, QString(), true);
            case reply_status::refused:
                return over(picture_status::refused, reader_->reason(), true);
            case reply_status::too_large:
                return over(picture_status::too_large, reader_->reason(), true);
            case reply_status::damaged:
                return over(picture_status::damaged, reader_->reason(), true);
            case reply_status::out_of_memory:
                return over(picture_status::out_of_memory, reader_->reason());
            }
        }
        QProcess& p = child_->process_;
        if (p.state() != QProcess::NotRunning) p.waitForFinished(1000);
        if (p.error() == QProcess::FailedToStart)
            return over(picture_status::reader_missing, QStringLiteral("%1 does not start").arg(child_->program_));
        if (p.exitStatus() == QProcess::CrashExit) {
            // Its CPU timer ends a child with SIGPROF; the kernel's CPU limit
            // with SIGXCPU (SIGKILL past the hard one).
            const int signal = p.exitCode();
            if (signal == SIGPROF || signal == SIGXCPU) {
                result_.cpu_time = true;
                result_.limit_ms = cpu_ms_;
                return over(picture_status::out_of_time, QStringLiteral("CPU time limit"));
            }
            return over(picture_status::failed, QStringLiteral("the reader ended on signal %1").arg(signal));
        }
        over(picture_status::failed, QStringLiteral("the reader ended (%1) without an answer").arg(p.exitCode()));
    }

    // Ends the read; a child that answered in full, and nothing more, may
    // serve another.
    void over(picture_status status, const QString& detail, bool answered = false) {
        if (over_) return;
        over_ = true;
        result_.status = status;
        result_.reader = child_ ? child_->program_ : reader_program();
        if (!detail.isEmpty() || status != picture_status::ok) result_.detail = detail;
        if (child_ && listener_) child_->process_.disconnect(listener_);
        if (answered && pool_ && !reader_->trailing() && child_->reusable())
            pool_->give(std::move(child_), listener_ != nullptr);
        else
            end();
    }

    // A child read from the event loop goes once the signal that ended it
    // has returned.
    void end() { dispose(std::move(child_), listener_ != nullptr); }

    // The part of the work now under way has `cpu_ms` of CPU time (no more
    // than a picture may have, whatever the child announced): its wall time
    // starts.
    void give(int cpu_ms, bool headers) {
        cpu_ms_ = std::min(cpu_ms, kPictureMaxCpuMs);
        wall_ = fixed_wall_ > 0 ? fixed_wall_ : picture_wall_ms(cpu_ms_);
        if (fixed_wall_ > 0 && !headers) return;  // one limit for the whole read
        spent_ = 0;
        lastTicks_ = -1;
    }

    // Counts `ms` of waiting; false (the read over) past the wall limit or
    // when the child made no progress for kPictureStallMs of it.
    bool waited(qint64 ms) {
        spent_ += ms;
        if (spent_ >= wall_) {
            result_.limit_ms = wall_;
            over(picture_status::out_of_time, QStringLiteral("wall clock limit"));
            return false;
        }
        // Progress: CPU time, a wait for the disk, bytes to read or write.
        QProcess& p = child_->process_;
        const child_activity a = activity_of(p.processId());
        const bool idle = (a.state == 'S' || a.state == 'T' || a.state == 't') && p.bytesToWrite() == 0 &&
                          p.bytesAvailable() == 0;
        if (!idle || a.ticks != lastTicks_) {
            lastTicks_ = a.ticks;
            stillSince_ = spent_;
            return true;
        }
        if (spent_ - stillSince_ < kPictureStallMs) return true;
        over(picture_status::stalled, QStringLiteral("no progress"));
        return false;
    }

    qint64 wall_left() const { return std::max<qint64>(0, wall_ - spent_); }
    bool is_over() const { return over_; }

    picture_request request_;
    std::unique_ptr<reader_process> child_;
    reader_pool* pool_ = nullptr;
    QObject* listener_ = nullptr;  // what is connected to the child's signals
    std::optional<reply_reader> reader_;
    picture_result result_;
    const int fixed_wall_;
    int wall_ = 0, cpu_ms_ = 0;
    qint64 spent_ = 0, stillSince_ = 0, lastTicks_ = -1;
    QElapsedTimer watched_;  // an asynchronous read's time since it was last looked at
    bool over_ = false;
};

// ---- synchronous ------------------------------------------------------------

picture_read::picture_read(const picture_request& request) : child_(std::make_unique<picture_child>(request)) {
    child_->start();
}

picture_read::~picture_read() = default;

const picture_result& picture_read::result() const { return child_->result_; }

void picture_read::stop() {
    child_->end();
    child_->over_ = true;
}

int picture_read::count() const { return child_->reader_ ? child_->reader_->count() : 0; }

bool picture_read::next(QImage* frame, int* index, const std::function<bool()>& goes_on) {
    picture_child& c = *child_;
    // The frame before, when the caller is done with it, takes the next.
    if (c.reader_) c.reader_->recycle(std::exchange(*frame, QImage()));
    QElapsedTimer clock;
    clock.start();
    qint64 counted = 0;
    while (!c.is_over()) {
        switch (c.record()) {
        case reply_reader::step::frame:
            *index = c.reader_->frameIndex();
            *frame = c.reader_->takeFrame();
            return true;
        case reply_reader::step::end:
            c.conclude();
            return false;
        case reply_reader::step::bad:
            return false;
        case reply_reader::step::announce:
            continue;
        case reply_reader::step::more:
            break;
        }
        QProcess& p = c.process();
        if (p.state() == QProcess::NotRunning && p.bytesAvailable() == 0) {
            c.conclude();
            return false;
        }
        const qint64 now = clock.elapsed();
        if (!c.waited(now - counted)) return false;
        counted = now;
        // A picture that comes at once asks nothing; a slow one asks every slice.
        if (goes_on && now >= kPictureFirstAskMs && !goes_on()) {
            c.over(picture_status::stopped, QString());
            return false;
        }
        // No event loop: QProcess waits on its pipes (and writes standard
        // input meanwhile).
        if (p.bytesAvailable() == 0)
            p.waitForReadyRead(int(std::min<qint64>(kPictureSliceMs, std::max<qint64>(1, c.wall_left()))));
    }
    return false;
}

picture_result read_picture(const picture_request& request, QImage* frame, const std::function<bool()>& goes_on) {
    picture_read read(request);
    QImage got;
    int index = -1;
    *frame = QImage();
    while (read.next(&got, &index, goes_on)) *frame = std::move(got);
    picture_result r = read.result();
    if (!r.ok()) *frame = QImage();
    if (r.ok() && frame->isNull()) {
        r.status = picture_status::failed;
        r.detail = QStringLiteral("no frame came");
    }
    return r;
}

// ---- asynchronous -----------------------------------------------------------

PictureJob::PictureJob(const picture_request& request, QObject* parent)
    : QObject(parent), child_(std::make_unique<picture_child>(request)) {
    child_->listener_ = this;
}

PictureJob::~PictureJob() {
    if (child_->child_) child_->process().disconnect(this);
    done_ = true;
}

bool PictureJob::running() const { return !done_; }

const picture_result& PictureJob::result() const { return child_->result_; }

void PictureJob::start() {
    child_->start();
    if (child_->is_over()) {
        finish();
        return;
    }
    QProcess& p = child_->process();
    connect(&p, &QProcess::readyReadStandardOutput, this, &PictureJob::take);
    connect(&p, &QProcess::finished, this, [this] {
        take();
        child_->conclude();
        finish();
    });
    connect(&p, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart) return;
        child_->conclude();
        finish();
    });
    // The wall and the progress are looked at a few times a second. Time
    // the window's thread spent on its own work meanwhile (a run writing
    // play files, a long layout) is not the reader's: the child may well have
    // waited all along for the program to take its frames.
    auto* watch = new QTimer(this);
    child_->watched_.start();
    connect(watch, &QTimer::timeout, this, [this, watch] {
        const qint64 looked = std::min<qint64>(child_->watched_.restart(), 2 * kPictureSliceMs);
        if (!done_ && !child_->is_over() && !child_->waited(looked)) finish();
        if (done_) watch->stop();
    });
    watch->start(kPictureSliceMs);
    // A child that could not start says so at once, before any signal was
    // connected.
    if (p.state() == QProcess::NotRunning) QMetaObject::invokeMethod(this, [this] {
        child_->conclude();
        finish();
    }, Qt::QueuedConnection);
}

void PictureJob::take() {
    if (done_) return;
    for (;;) {
        const reply_reader::step s = child_->record();
        if (s == reply_reader::step::frame) {
            frames_.push_back(child_->reader_->takeFrame());
            continue;
        }
        if (s == reply_reader::step::announce) continue;
        if (s == reply_reader::step::end) {
            child_->conclude();
            finish();
        }
        if (s == reply_reader::step::bad) finish();
        return;
    }
}

void PictureJob::finish() {
    if (done_) return;
    done_ = true;
    if (!child_->is_over()) child_->over(picture_status::failed, QString());
    if (!child_->result_.ok()) frames_.clear();
    QMetaObject::invokeMethod(this, [this] { emit finished(); }, Qt::QueuedConnection);
}

}  // namespace plat
