/*
 * Runs picture reader child processes and keeps up to four idle ones on the application's thread
 * for later reads. A reader_process starts the program with its error output discarded and a hook
 * that kills it when its starting thread dies. reusable() admits a child again only while it runs,
 * has sent nothing unasked, has not grown past the size it reported in its hello plus an
 * allowance, and has used under half its CPU lifetime. take() pops idle children until one passes,
 * else starts a new one; give() keeps a child while there is room and restarts the idle timer,
 * whose expiry ends all of them.
 */
#include "platform/picture/picture_children.h"

#include "platform/picture/picture_reader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace plat {

QString reader_program() {
    const QString named = qEnvironmentVariable("LED_PICTURE_READER");
    if (!named.isEmpty()) return named;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("picture_reader"));
}

namespace {

// Children kept for the next reads.
constexpr int kPoolSize = 4;
int g_idle_ms = 0;
qint64 g_reuse_growth_kb = 0;

qint64 reuse_growth_kb() { return g_reuse_growth_kb > 0 ? g_reuse_growth_kb : kPictureReuseGrowthKb; }

// The first field of statm is the total program size in pages: with 4096-byte pages, 10000 pages
// give 40000 KB. An unreadable file or unparsable field gives -1.
qint64 address_space_kb(qint64 pid) {
    QFile statm(QStringLiteral("/proc/%1/statm").arg(pid));
    if (!statm.open(QIODevice::ReadOnly)) return -1;
    bool ok = false;
    const qint64 pages = statm.read(64).split(' ').value(0).toLongLong(&ok);
    return ok ? pages * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

}  // namespace

// The name in parentheses may itself hold spaces or brackets, so fields are counted after the last
// ')': f[0] is the state, f[11] and f[12] the user and system ticks. Anything unreadable gives
// state 0.
child_activity activity_of(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return {};
    const QByteArray line = stat.read(1024);
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0) return {};
    // After the name: state, then from the 12th field on user and system time.
    const QList<QByteArray> f = line.mid(close + 2).split(' ');
    if (f.size() < 13 || f[0].isEmpty()) return {};
    return {f[0][0], f[11].toLongLong() + f[12].toLongLong()};
}

reader_process::reader_process() : program_(reader_program()) {
    process_.setStandardErrorFile(QProcess::nullDevice());
    // Before the reader runs: it ends with the thread that starts it here,
    // even should that end before the reader could say so itself.
    process_.setChildProcessModifier([parent = getpid()] {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
    });
    // Starting is asynchronous: a program that fails to start leaves the process not running,
    // which reusable() refuses.
    process_.start(program_, QStringList());
}

void reader_process::end() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(1000);
}

bool reader_process::reusable() {
    // A negative idleKb_ means no hello came; a changed reader_program() means the environment now
    // names another program.
    if (process_.state() != QProcess::Running || idleKb_ < 0 || program_ != reader_program()) return false;
    // Bytes past its last answer, come or coming: it talks out of turn.
    if (process_.bytesAvailable() > 0 || process_.waitForReadyRead(0)) return false;
    const qint64 now = address_space_kb(process_.processId());
    const child_activity a = activity_of(process_.processId());
    // CPU time is compared in whole seconds, since the tick count is divided by the clock rate in
    // integers.
    return now >= 0 && now <= idleKb_ + reuse_growth_kb() && a.state != 0 &&
           a.ticks / sysconf(_SC_CLK_TCK) < kPictureReaderLifeCpuSeconds / 2;
}

// With later, ownership is released so deleteLater frees the object after its signal returns;
// otherwise the pointer frees it here.
void dispose(std::unique_ptr<reader_process> p, bool later) {
    if (!p) return;
    p->end();
    if (later) p.release()->deleteLater();
}

reader_pool::reader_pool(QObject* parent) : QObject(parent) {
    idle_timer_.setSingleShot(true);
    connect(&idle_timer_, &QTimer::timeout, this, &reader_pool::end_all);
}

// The QPointer empties when the application deletes the pool, so the next call on that thread
// makes a new one.
reader_pool* reader_pool::here() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) return nullptr;
    static QPointer<reader_pool> pool;
    if (!pool) pool = new reader_pool(app);
    return pool;
}

// Children popped and refused are destroyed here, and their destructor ends them; the most
// recently returned child is tried first.
std::unique_ptr<reader_process> reader_pool::take() {
    while (!idle_.empty()) {
        std::unique_ptr<reader_process> p = std::move(idle_.back());
        idle_.pop_back();
        if (p->reusable()) return p;
    }
    return std::make_unique<reader_process>();
}

void reader_pool::give(std::unique_ptr<reader_process> p, bool later) {
    // With four already idle, the returned child is ended instead of kept.
    if (int(idle_.size()) >= kPoolSize) return dispose(std::move(p), later);
    idle_.push_back(std::move(p));
    // Each return restarts the timer, so the idle limit counts from the last child given back.
    idle_timer_.start(g_idle_ms > 0 ? g_idle_ms : kPictureIdleMs);
}

void reader_pool::end_all() {
    idle_timer_.stop();
    // Clearing destroys each idle child, and its destructor kills it.
    idle_.clear();
}

// Negative values become 0, which leaves the default limit in force.
void set_picture_idle_limit(int ms) { g_idle_ms = std::max(0, ms); }

void set_picture_reuse_growth(qint64 kb) { g_reuse_growth_kb = std::max<qint64>(0, kb); }

void end_idle_picture_readers() {
    if (reader_pool* pool = reader_pool::here()) pool->end_all();
}

}  // namespace plat
