// picture_reader: serves picture requests read from standard input, one at a
// time, in the format of platform/picture/picture_reply.h, until standard
// input closes or its parent ends. It bounds itself once, before any picture,
// with hard limits a decoder cannot lift: its address space to what it uses
// then plus the memory budget, its CPU time over its whole life, no core
// file. Qt's thread pool gets its one thread then, so that no conversion
// waits on a thread that cannot be made under the limit. For each request it
// reads the picture's headers within a CPU time in proportion to the file,
// refuses a picture past the limits from them, tells the program the work
// announced and gives each frame the CPU time that work asks for (a timer
// whose signal ends it). It writes the frames, resampled to the size asked
// for, straight from their pictures, and the outcome. A document's picture
// comes with the request and goes back at its own size. Past the memory
// limit it answers so and ends.
#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <new>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include "model/picture/picture.h"
#include "model/picture/picture_work.h"
#include "platform/file_names.h"
#include "platform/picture/picture_reader.h"
#include "platform/picture/picture_reply.h"

namespace {

bool g_out_of_memory = false;
int g_count = 0;
qint32 g_id = 0;

bool put(const char* p, qint64 left) {
    while (left > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, p, size_t(std::min<qint64>(left, qint64(1) << 30)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= n;
    }
    return true;
}

bool put(const QByteArray& bytes) { return put(bytes.constData(), bytes.size()); }

// A frame from its own picture: no copy of its pixels is made.
bool put_frame(int index, int count, const QImage& argb32) {
    return put(plat::encodeFrameHead(index, count, argb32.size())) &&
           put(reinterpret_cast<const char*>(argb32.constBits()), argb32.sizeInBytes());
}

bool get(char* into, qint64 bytes) {
    while (bytes > 0) {
        const ssize_t n = ::read(STDIN_FILENO, into, size_t(std::min<qint64>(bytes, qint64(1) << 30)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        into += n;
        bytes -= n;
    }
    return true;
}

void end(plat::reply_status status, QSize natural, const QString& reason, const plat::limit_breach& breach = {}) {
    put(plat::encodeEndRecord(g_id, status, g_count, natural, reason, breach));
}

// Past the budget an allocation fails: said as such, and nothing more is tried.
[[noreturn]] void out_of_memory() {
    end(plat::reply_status::out_of_memory, QSize(), QStringLiteral("out of memory"));
    std::_Exit(3);
}

// What Qt allocates throws std::bad_alloc when it cannot: past frames that
// cannot pass it on, it ends here.
[[noreturn]] void on_terminate() {
    if (const std::exception_ptr e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::bad_alloc&) {
            out_of_memory();
        } catch (...) {
        }
    }
    std::_Exit(4);
}

// Qt's readers say so when a picture cannot be allocated.
void on_qt_message(QtMsgType, const QMessageLogContext&, const QString& text) {
    if (text.contains(QLatin1String("out of memory"), Qt::CaseInsensitive) ||
        text.contains(QLatin1String("allocation limit")))
        g_out_of_memory = true;
}

long vm_size_kb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0) return std::stol(line.substr(7));
    return -1;
}

double cpu_ms_used() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1e3 + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e3;
}

// SIGPROF's default action ends the process. Whatever each part of the
// work is given, a request has no more than kPictureMaxCpuMs in all.
int g_cap_ms = 0;  // the request's cap on a frame's CPU time; 0: none
double g_request_start_ms = 0;
int capped(int ms) {
    ms = std::min(ms, plat::kPictureMaxCpuMs);
    return g_cap_ms > 0 ? std::min(ms, g_cap_ms) : ms;
}
bool arm_cpu_timer(int ms) {
    const double left = plat::kPictureMaxCpuMs - (cpu_ms_used() - g_request_start_ms);
    ms = std::max(1, int(std::min<double>(capped(ms), left)));
    itimerval t{};
    t.it_value.tv_sec = ms / 1000;
    t.it_value.tv_usec = (ms % 1000) * 1000;
    return setitimer(ITIMER_PROF, &t, nullptr) == 0;
}

void disarm_cpu_timer() {
    const itimerval t{};
    setitimer(ITIMER_PROF, &t, nullptr);
}

bool memory_reason(const QString& reason) {
    return g_out_of_memory || reason.contains(QLatin1String("memory"), Qt::CaseInsensitive);
}

// Whether what a picture of this work takes decoded could be had now: a
// decoder that cannot allocate its picture mostly says only that it failed.
bool room_for(const plat::picture_work& w) {
    const qint64 bytes = (std::max<qint64>(w.decoded, 1) * std::max(1, w.depth) + 7) / 8;
    void* p = std::malloc(size_t(bytes));
    std::free(p);
    return p != nullptr;
}

// A picture whose headers were read and that still does not decode: out of
// memory, or damaged.
void not_decoded(const QString& reason, const plat::picture_work* work = nullptr) {
    g_out_of_memory = memory_reason(reason) || (work && !room_for(*work));
    end(g_out_of_memory ? plat::reply_status::out_of_memory : plat::reply_status::damaged, QSize(), reason);
}

// What the headers said, as the end record tells it; false when the
// picture is to be read.
bool refused(const announced_picture& a) {
    using verdict = announced_picture::verdict;
    g_count = a.work.frames;
    switch (a.is) {
    case verdict::readable:
        return false;
    case verdict::not_picture:
        end(plat::reply_status::refused, QSize(), a.reason);
        break;
    case verdict::damaged:
        end(plat::reply_status::damaged, a.work.natural, a.reason);
        break;
    case verdict::too_large:
        end(plat::reply_status::too_large, a.work.natural, a.reason, a.breach);
        break;
    }
    return true;
}

// Tells the program the work announced; the first frame's CPU time runs.
bool announce(const announced_picture& a, int first, int next) {
    return arm_cpu_timer(first) &&
           put(plat::encodeAnnounce(a.work.natural, a.work.frames, capped(first), capped(next)));
}

// The time of the first frame handed over and of each later one.
bool announce(const announced_picture& a, const QSize& shown) {
    return announce(a, plat::picture_first_cpu_ms(a.work, shown, a.reached), plat::picture_next_cpu_ms(a.next, shown));
}

bool answer_document(const plat::request_record& q, const QSize& shown) {
    arm_cpu_timer(plat::picture_header_cpu_ms(q.data.size()));
    const announced_picture a = announce_document_picture(q.data, q.maxSide, q.maxPixels);
    if (refused(a)) return true;
    if (!announce(a, shown)) return false;
    QImage img;
    QString reason;
    if (!decode_document_picture(q.data, &img, &reason)) return not_decoded(reason, &a.work), true;
    g_count = 1;
    if (!shown.isEmpty() && !resample_nearest_into(QImage(std::move(img)), shown.width(), shown.height(), &img))
        return not_decoded(QStringLiteral("out of memory")), true;
    if (!put_frame(0, 1, img)) return false;
    end(plat::reply_status::ok, img.size(), QString());
    return true;
}

// A picture file, opened once by its name's own bytes and read by every
// decoder through its descriptor; its name stands for it in every reason.
bool answer_file(const plat::request_record& q, const QSize& shown) {
    QString why;
    const int fd = plat::open_regular_file(q.path, &why);
    if (fd < 0) return end(plat::reply_status::refused, QSize(), why), true;
    struct stat st {};
    ::fstat(fd, &st);
    const QString path = QStringLiteral("/proc/self/fd/%1").arg(fd);
    const struct closer {
        int fd;
        ~closer() { ::close(fd); }
    } closing{fd};
    const auto named = [&](QString reason) { return reason.replace(path, q.path); };
    arm_cpu_timer(plat::picture_header_cpu_ms(st.st_size));
    const PictureKind kind = picture_kind_for_path(q.path);
    announced_picture a = announce_picture_file(path, kind, shown, q.path, q.frame, q.all_frames);
    if (refused(a)) return true;
    if (!announce(a, shown)) return false;
    const int each = plat::picture_next_cpu_ms(a.next, shown);
    QString reason;
    if (q.all_frames) {
        bool written = true;
        const int handed = decode_shown_frames(path, kind, shown, [&](int f, int count, const QImage& ready) {
            g_count = count;
            written = put_frame(f, count, ready) && arm_cpu_timer(each);
            return written;
        }, &reason);
        if (!written) return false;
        if (handed == 0) return not_decoded(named(reason), &a.work), true;
        end(plat::reply_status::ok, a.work.natural, QString());
        return true;
    }
    QImage img;
    int count = 0;
    if (!decode_shown_frame(path, kind, q.frame, shown, &img, &count, &reason))
        return not_decoded(named(reason), &a.work), true;
    g_count = count = std::max(1, count);
    if (!put_frame(std::clamp(q.frame, 0, count - 1), count, img)) return false;
    end(plat::reply_status::ok, a.work.natural, QString());
    return true;
}

// One request, answered; false when the answer could not be written.
bool answer(const plat::request_record& q) {
    const QSize shown = q.shown.isEmpty() ? QSize() : q.shown;
    try {
        return q.document ? answer_document(q, shown) : answer_file(q, shown);
    } catch (const std::bad_alloc&) {
        out_of_memory();
    }
}

// The parent's end ends this process too, as a signal that cannot be
// caught; a parent gone already before that was set ends it now.
void end_with_parent() {
    const pid_t parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) std::_Exit(5);
}

// The signals the CPU limits rely on act as they do by default (the parent
// may have ignored or blocked them, which a child inherits).
bool default_cpu_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPROF);
    sigaddset(&set, SIGXCPU);
    return signal(SIGPROF, SIG_DFL) != SIG_ERR && signal(SIGXCPU, SIG_DFL) != SIG_ERR &&
           sigprocmask(SIG_UNBLOCK, &set, nullptr) == 0;
}

// Qt's pool runs conversions and scaling of large pictures on its threads:
// one, made now and kept, so that none is made under the memory limit (its
// stack could not be mapped, and the work would wait for it for ever). Its
// allocator arena is made now too.
void start_the_one_pool_thread() {
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(1);
    pool->setExpiryTimeout(-1);
    QSemaphore ran;
    pool->start([&ran] {
        delete[] new char[4096];
        ran.release();
    });
    ran.acquire();
}

// The hard limits, once: address space, CPU time over the reader's life, no
// core file. $LED_PICTURE_MEMORY_MB may lower the memory budget.
bool limit_for_good() {
    const long used = vm_size_kb();
    if (used < 0) return false;
    bool lower = false;
    const qint64 mb = qEnvironmentVariableIntValue("LED_PICTURE_MEMORY_MB", &lower);
    const qint64 budget = lower && mb > 0 ? std::min(mb << 20, plat::kPictureMemoryBudget) : plat::kPictureMemoryBudget;
    const rlim_t as = rlim_t(used) * 1024 + rlim_t(budget);
    const rlim_t cpu = rlim_t(plat::kPictureReaderLifeCpuSeconds);
    const rlimit memory{as, as}, time{cpu, cpu}, no_core{0, 0};
    return setrlimit(RLIMIT_CORE, &no_core) == 0 && setrlimit(RLIMIT_AS, &memory) == 0 &&
           setrlimit(RLIMIT_CPU, &time) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    end_with_parent();
    if (!default_cpu_signals()) return 1;
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 1) {
        std::fputs("picture_reader takes its requests on standard input\n", stderr);
        return 2;
    }
    // The readers' plugins are found and loaded before any picture: they
    // are the program's own, not the picture's.
    for (const char* format : {"gif", "ico", "tiff", "jpeg", "png", "bmp", "pbm"}) {
        QBuffer none;
        none.setData(QByteArray(16, '\0'));
        none.open(QIODevice::ReadOnly);
        QImageReader(&none, format).canRead();
    }
    start_the_one_pool_thread();
    std::set_new_handler(out_of_memory);
    std::set_terminate(on_terminate);
    qInstallMessageHandler(on_qt_message);
    // The kernel bounds what the readers take; Qt's own limit would only
    // refuse some of the same pictures with another reason.
    QImageReader::setAllocationLimit(0);
    const long idle = vm_size_kb();
    if (!limit_for_good()) return 1;
    if (!put(plat::encodeHello(idle))) return 1;

    for (;;) {
        char head[plat::kRequestHeadBytes];
        if (!get(head, sizeof head)) return 0;  // the program is done with us
        plat::request_record q;
        qint32 pathBytes = 0, dataBytes = 0;
        if (!plat::decodeRequestHead(head, &q, &pathBytes, &dataBytes)) return 2;
        g_id = q.id;
        g_count = 0;
        g_out_of_memory = false;
        g_cap_ms = q.cpuMs;
        g_request_start_ms = cpu_ms_used();
        QByteArray path(pathBytes, Qt::Uninitialized);
        if (!get(path.data(), pathBytes)) return 2;
        q.path = plat::file_name_text(path);
        if (dataBytes > 0) {
            q.data = QByteArray(dataBytes, Qt::Uninitialized);
            if (!get(q.data.data(), dataBytes)) return 2;
        }
        if (!answer(q)) return 1;
        disarm_cpu_timer();
        // What ran out of memory may have left anything half made.
        if (g_out_of_memory) return 3;
    }
}
