#include "platform/picture/picture_reader.h"

#include "platform/picture/picture_reply.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <limits>
#include <optional>
#include <unistd.h>

namespace plat {

namespace {

int g_wall_ms = 0;
PictureWording g_wording = nullptr;

QString reader_program() {
    const QString named = qEnvironmentVariable("LED_PICTURE_READER");
    if (!named.isEmpty()) return named;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("picture_reader"));
}

}  // namespace

int picture_wall_limit() {
    if (g_wall_ms > 0) return g_wall_ms;
    bool ok = false;
    const int named = qEnvironmentVariableIntValue("LED_PICTURE_WALL_MS", &ok);
    return ok && named > 0 ? named : kPictureWallMs;
}

void set_picture_wall_limit(int ms) { g_wall_ms = ms > 0 ? ms : 0; }

int picture_cpu_limit() {
    bool ok = false;
    const int named = qEnvironmentVariableIntValue("LED_PICTURE_CPU_SECONDS", &ok);
    return ok && named >= 1 && named <= 60 ? named : kPictureCpuSeconds;
}

void set_picture_wording(PictureWording wording) { g_wording = wording; }

QString picture_text(const char* key, const char* english, const char* chinese) {
    return g_wording ? g_wording(key, english, chinese) : QString::fromUtf8(english);
}

QString picture_reason(const picture_result& r) {
    switch (r.status) {
    case picture_status::ok:
        return QString();
    case picture_status::refused:
        return picture_text("NotPicture", "not a picture that can be read", "不是可以读取的图片");
    case picture_status::out_of_memory:
        return picture_text("OutOfMemory", "reading it needs more than the 500 MB a picture may take",
                            "读取它需要超过一张图片可用的 500 MB 内存");
    case picture_status::out_of_time:
        return picture_text("OutOfTime", "reading it takes longer than the 2 seconds a picture may take",
                            "读取它超过了一张图片可用的 2 秒");
    case picture_status::stopped:
        return picture_text("Stopped", "reading was stopped", "读取已停止");
    case picture_status::failed:
        break;
    }
    return picture_text("ReaderFailed", "the picture reader ended without an answer", "图片读取程序没有给出结果");
}

QString picture_failure_text(const QString& name, const picture_result& r) {
    return QStringLiteral("%1: %2").arg(name, picture_reason(r));
}

// ---- the children ------------------------------------------------------------

namespace {

// Children kept for the next reads.
constexpr int kPoolSize = 4;
int g_idle_ms = 0;
qint64 g_reuse_growth_kb = 0;

qint64 address_space_kb(qint64 pid) {
    QFile statm(QStringLiteral("/proc/%1/statm").arg(pid));
    if (!statm.open(QIODevice::ReadOnly)) return -1;
    bool ok = false;
    const qint64 pages = statm.read(64).split(' ').value(0).toLongLong(&ok);
    return ok ? pages * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

}  // namespace

// One reader child; serves one request at a time.
class reader_process : public QObject {
public:
    reader_process() : program_(reader_program()) {
        process_.setStandardErrorFile(QProcess::nullDevice());
        process_.start(program_, QStringList());
    }
    ~reader_process() override { end(); }
    void end() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        process_.waitForFinished(1000);
    }
    // Whether it may serve another request: running, silent, not grown.
    bool reusable() const {
        if (process_.state() != QProcess::Running || process_.bytesAvailable() > 0 || idleKb_ < 0) return false;
        if (program_ != reader_program()) return false;
        const qint64 now = address_space_kb(process_.processId());
        return now >= 0 && now <= idleKb_ + (g_reuse_growth_kb > 0 ? g_reuse_growth_kb : kPictureReuseGrowthKb);
    }

    QProcess process_;
    const QString program_;
    qint64 idleKb_ = -1;  // from its hello; -1 until that came
    qint32 requests_ = 0;
};

// Ends a child. `later`: from within one of its own signals, so that the
// object goes once the signal has returned.
void dispose(std::unique_ptr<reader_process> p, bool later) {
    if (!p) return;
    p->end();
    if (later) p.release()->deleteLater();
}

// The children between reads, owned by the thread of the application (the
// window's); ended after the idle limit without a read and with the
// application.
class reader_pool : public QObject {
public:
    explicit reader_pool(QObject* parent) : QObject(parent) {
        idle_timer_.setSingleShot(true);
        connect(&idle_timer_, &QTimer::timeout, this, &reader_pool::end_all);
    }
    ~reader_pool() override { end_all(); }

    // The pool of this thread: null off the application's thread.
    static reader_pool* here() {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app || QThread::currentThread() != app->thread()) return nullptr;
        static QPointer<reader_pool> pool;
        if (!pool) pool = new reader_pool(app);
        return pool;
    }

    std::unique_ptr<reader_process> take() {
        while (!idle_.empty()) {
            std::unique_ptr<reader_process> p = std::move(idle_.back());
            idle_.pop_back();
            if (p->reusable()) return p;
        }
        return std::make_unique<reader_process>();
    }

    void give(std::unique_ptr<reader_process> p, bool later) {
        if (int(idle_.size()) >= kPoolSize) return dispose(std::move(p), later);
        idle_.push_back(std::move(p));
        idle_timer_.start(g_idle_ms > 0 ? g_idle_ms : kPictureIdleMs);
    }

    void end_all() {
        idle_timer_.stop();
        idle_.clear();
    }

private:
    std::vector<std::unique_ptr<reader_process>> idle_;
    QTimer idle_timer_;
};

void set_picture_idle_limit(int ms) { g_idle_ms = std::max(0, ms); }

void set_picture_reuse_growth(qint64 kb) { g_reuse_growth_kb = std::max<qint64>(0, kb); }

void end_idle_picture_readers() {
    if (reader_pool* pool = reader_pool::here()) pool->end_all();
}

// One request and what its child has said of it so far.
class picture_child {
public:
    explicit picture_child(const picture_request& r)
        : request_(r), wall_(r.wall_ms > 0 ? r.wall_ms : picture_wall_limit()) {}
    ~picture_child() { end(); }

    // Takes a child (the pool's, or one of its own off the window's thread)
    // and hands it the request.
    void start() {
        clock_.start();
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
        const QByteArray bytes = encodeRequest(q);
        if (bytes.isEmpty()) return over(picture_status::refused, QStringLiteral("a request beyond the reader's limits"));
        child_->process_.write(bytes);
    }

    QProcess& process() { return child_->process_; }
    bool running() const { return child_ && child_->process_.state() != QProcess::NotRunning; }

    // The next record of what has arrived (reading what the pipe holds).
    reply_reader::step record() {
        if (over_ || !child_) return reply_reader::step::bad;
        const reply_reader::step s = reader_->read(child_->process_.readAllStandardOutput());
        if (s == reply_reader::step::bad) return over(picture_status::failed, QStringLiteral("an answer that does not fit")), s;
        return s;
    }

    // The read is over: from the end record, or from how the child ended.
    void conclude() {
        if (over_) return;
        if (reader_ && reader_->ended()) {
            result_.count = reader_->count();
            result_.natural = reader_->natural();
            result_.detail = reader_->reason();
            if (reader_->idleKb() >= 0) child_->idleKb_ = reader_->idleKb();
            switch (reader_->status()) {
            case reply_status::ok:
                return over(picture_status::ok, QString(), true);
            case reply_status::refused:
                return over(picture_status::refused, reader_->reason(), true);
            case reply_status::out_of_memory:
                return over(picture_status::out_of_memory, reader_->reason());
            }
        }
        QProcess& p = child_->process_;
        if (p.state() != QProcess::NotRunning) p.waitForFinished(1000);
        if (p.error() == QProcess::FailedToStart)
            return over(picture_status::failed, QStringLiteral("%1 does not start").arg(child_->program_));
        if (p.exitStatus() == QProcess::CrashExit) {
            // Its CPU timer ends a child with SIGPROF; the kernel's CPU limit,
            // where one is set, with SIGXCPU (SIGKILL past the hard one).
            const int signal = p.exitCode();
            if (signal == SIGPROF || signal == SIGXCPU || signal == SIGKILL)
                return over(picture_status::out_of_time, QStringLiteral("CPU time limit"));
            return over(picture_status::failed, QStringLiteral("the reader ended on signal %1").arg(signal));
        }
        over(picture_status::failed, QStringLiteral("the reader ended (%1) without an answer").arg(p.exitCode()));
    }

    // Ends the read; a child that answered in full may serve another.
    void over(picture_status status, const QString& detail, bool answered = false) {
        if (over_) return;
        over_ = true;
        result_.status = status;
        if (!detail.isEmpty() || status != picture_status::ok) result_.detail = detail;
        if (child_ && listener_) child_->process_.disconnect(listener_);
        if (answered && pool_ && child_->reusable())
            pool_->give(std::move(child_), listener_ != nullptr);
        else
            end();
    }

    // A child read from the event loop goes once the signal that ended it
    // has returned.
    void end() { dispose(std::move(child_), listener_ != nullptr); }

    bool past_wall() const { return clock_.elapsed() >= wall_; }
    qint64 wall_left() const { return std::max<qint64>(0, wall_ - clock_.elapsed()); }
    bool is_over() const { return over_; }

    picture_request request_;
    std::unique_ptr<reader_process> child_;
    reader_pool* pool_ = nullptr;
    QObject* listener_ = nullptr;  // what is connected to the child's signals
    std::optional<reply_reader> reader_;
    picture_result result_;
    QElapsedTimer clock_;
    int wall_;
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
        case reply_reader::step::more:
            break;
        }
        QProcess& p = c.process();
        if (p.state() == QProcess::NotRunning && p.bytesAvailable() == 0) {
            c.conclude();
            return false;
        }
        if (c.past_wall()) {
            c.over(picture_status::out_of_time, QStringLiteral("wall clock limit"));
            return false;
        }
        // A picture that comes at once asks nothing; a slow one asks every slice.
        if (goes_on && c.clock_.elapsed() >= kPictureFirstAskMs && !goes_on()) {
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
    QTimer::singleShot(child_->wall_, this, [this] {
        child_->over(picture_status::out_of_time, QStringLiteral("wall clock limit"));
        finish();
    });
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
