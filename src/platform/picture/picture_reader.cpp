#include "platform/picture/picture_reader.h"

#include "platform/picture/picture_reply.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <csignal>

namespace plat {

namespace {

int g_wall_ms = 0;
PictureWording g_wording = nullptr;

QString reader_program() {
    const QString named = qEnvironmentVariable("LED_PICTURE_READER");
    if (!named.isEmpty()) return named;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("picture_reader"));
}

QStringList arguments_of(const picture_request& r) {
    QStringList a{QStringLiteral("--shown"), QString::number(r.shown.isEmpty() ? 0 : r.shown.width()),
                  QString::number(r.shown.isEmpty() ? 0 : r.shown.height())};
    if (r.all_frames)
        a << QStringLiteral("--all");
    else
        a << QStringLiteral("--frame") << QString::number(r.frame);
    if (r.path.isEmpty())
        a << QStringLiteral("--document");
    else
        a << QStringLiteral("--") << r.path;
    return a;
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

// One child and what it has said so far.
class picture_child {
public:
    explicit picture_child(const picture_request& r)
        : request_(r), reader_(r.shown, r.maxSide, r.maxPixels), wall_(r.wall_ms > 0 ? r.wall_ms : picture_wall_limit()) {
        process_.setStandardErrorFile(QProcess::nullDevice());
    }
    ~picture_child() { end(); }

    void start() {
        clock_.start();
        process_.start(reader_program(), arguments_of(request_));
        if (request_.path.isEmpty()) {
            process_.write(request_.bytes);
            process_.closeWriteChannel();
        }
    }

    // The next record of what has arrived (reading what the pipe holds).
    reply_reader::step record() {
        if (over_) return reply_reader::step::bad;
        const reply_reader::step s = reader_.read(process_.readAllStandardOutput());
        if (s == reply_reader::step::bad) return over(picture_status::failed, QStringLiteral("an answer that does not fit")), s;
        return s;
    }

    // The read is over: from the end record, or from how the child ended.
    void conclude() {
        if (over_) return;
        if (reader_.ended()) {
            result_.count = reader_.count();
            result_.natural = reader_.natural();
            result_.detail = reader_.reason();
            switch (reader_.status()) {
            case reply_status::ok:
                return over(picture_status::ok, QString());
            case reply_status::refused:
                return over(picture_status::refused, reader_.reason());
            case reply_status::out_of_memory:
                return over(picture_status::out_of_memory, reader_.reason());
            }
        }
        if (process_.state() != QProcess::NotRunning) process_.waitForFinished(1000);
        if (process_.error() == QProcess::FailedToStart)
            return over(picture_status::failed, QStringLiteral("%1 does not start").arg(reader_program()));
        if (process_.exitStatus() == QProcess::CrashExit) {
            // The kernel ends a child past its CPU time with SIGXCPU (SIGKILL
            // past the hard limit).
            const int signal = process_.exitCode();
            if (signal == SIGXCPU || signal == SIGKILL)
                return over(picture_status::out_of_time, QStringLiteral("CPU time limit"));
            return over(picture_status::failed, QStringLiteral("the reader ended on signal %1").arg(signal));
        }
        over(picture_status::failed, QStringLiteral("the reader ended (%1) without an answer").arg(process_.exitCode()));
    }

    void over(picture_status status, const QString& detail) {
        if (over_) return;
        over_ = true;
        result_.status = status;
        if (!detail.isEmpty() || status != picture_status::ok) result_.detail = detail;
        end();
    }

    void end() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        process_.waitForFinished(1000);
    }

    bool past_wall() const { return clock_.elapsed() >= wall_; }
    qint64 wall_left() const { return std::max<qint64>(0, wall_ - clock_.elapsed()); }
    bool is_over() const { return over_; }

    picture_request request_;
    QProcess process_;
    reply_reader reader_;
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

void picture_read::stop() { child_->end(); }

int picture_read::count() const { return child_->reader_.count(); }

bool picture_read::next(QImage* frame, int* index, const std::function<bool()>& goes_on) {
    picture_child& c = *child_;
    while (!c.is_over()) {
        switch (c.record()) {
        case reply_reader::step::frame:
            *index = c.reader_.frameIndex();
            *frame = c.reader_.takeFrame();
            return true;
        case reply_reader::step::end:
            c.conclude();
            return false;
        case reply_reader::step::bad:
            return false;
        case reply_reader::step::more:
            break;
        }
        if (c.process_.state() == QProcess::NotRunning && c.process_.bytesAvailable() == 0) {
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
        if (c.process_.bytesAvailable() == 0)
            c.process_.waitForReadyRead(int(std::min<qint64>(kPictureSliceMs, std::max<qint64>(1, c.wall_left()))));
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
    : QObject(parent), child_(std::make_unique<picture_child>(request)) {}

PictureJob::~PictureJob() {
    child_->process_.disconnect(this);
    done_ = true;
}

bool PictureJob::running() const { return !done_; }

const picture_result& PictureJob::result() const { return child_->result_; }

void PictureJob::start() {
    QProcess& p = child_->process_;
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
    child_->start();
}

void PictureJob::take() {
    if (done_) return;
    for (;;) {
        const reply_reader::step s = child_->record();
        if (s == reply_reader::step::frame) {
            frames_.push_back(child_->reader_.takeFrame());
            continue;
        }
        if (s == reply_reader::step::bad) finish();
        return;  // the end record waits for the child's end
    }
}

void PictureJob::finish() {
    if (done_) return;
    done_ = true;
    child_->process_.disconnect(this);
    child_->end();
    if (!child_->result_.ok()) frames_.clear();
    QMetaObject::invokeMethod(this, [this] { emit finished(); }, Qt::QueuedConnection);
}

}  // namespace plat
