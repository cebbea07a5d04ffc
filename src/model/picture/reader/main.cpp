// picture_reader: serves picture requests read from standard input, one at a
// time, in the format of platform/picture/picture_reply.h, until standard
// input closes. Before each request it bounds itself: its address space to
// what it uses then plus 500 MB (a soft limit, raised again after the
// answer), and a timer on its own CPU time (the request's milliseconds, 2 s
// in the program) whose signal ends it; no core file. It writes the frames,
// resampled to the size asked for, and the outcome to standard output. A
// document's picture comes with the request and goes back at its own size.
// Past the memory limit it answers so and ends.
#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#include "model/picture/picture.h"
#include "platform/picture/picture_reader.h"
#include "platform/picture/picture_reply.h"

namespace {

bool g_out_of_memory = false;
int g_count = 0;
qint32 g_id = 0;

bool put(const QByteArray& bytes) {
    const char* p = bytes.constData();
    for (qsizetype left = bytes.size(); left > 0;) {
        const ssize_t n = ::write(STDOUT_FILENO, p, size_t(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= n;
    }
    return true;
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

void end(plat::reply_status status, QSize natural, const QString& reason) {
    put(plat::encodeEndRecord(g_id, status, g_count, natural, reason));
}

// Past the budget an allocation fails: said as such, and nothing more is tried.
[[noreturn]] void out_of_memory() {
    end(plat::reply_status::out_of_memory, QSize(), QStringLiteral("out of memory"));
    std::_Exit(3);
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

rlim_t g_as_hard = RLIM_INFINITY;

// The address space soft limit: what is used now plus the budget (the hard
// limit stays, so that it can be raised again after the answer).
bool limit_memory() {
    const long used = vm_size_kb();
    if (used < 0) return false;
    const rlim_t budget = std::min(g_as_hard, rlim_t(used) * 1024 + rlim_t(plat::kPictureMemoryBudget));
    const rlimit r{budget, g_as_hard};
    return setrlimit(RLIMIT_AS, &r) == 0;
}

void free_memory() {
    const rlimit r{g_as_hard, g_as_hard};
    setrlimit(RLIMIT_AS, &r);
}

// SIGPROF's default action ends the process.
bool arm_cpu_timer(int ms) {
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

void refuse(const QString& reason) {
    g_out_of_memory = memory_reason(reason);
    end(g_out_of_memory ? plat::reply_status::out_of_memory : plat::reply_status::refused, QSize(), reason);
}

// One request, answered; false when the answer could not be written.
bool answer(const plat::request_record& q) {
    const QSize shown = q.shown.isEmpty() ? QSize() : q.shown;
    QString reason;
    if (q.document) {
        QImage img;
        if (!decode_document_picture(q.data, &img, &reason)) return refuse(reason), true;
        g_count = 1;
        if (!shown.isEmpty()) img = resample_nearest(img, shown.width(), shown.height());
        if (img.isNull()) return refuse(QStringLiteral("out of memory")), true;
        if (!put(plat::encodeFrameRecord(0, 1, img))) return false;
        end(plat::reply_status::ok, img.size(), QString());
        return true;
    }
    if (q.all_frames) {
        bool written = true;
        const int handed = decode_shown_frames(q.path, shown, [&](int f, int count, const QImage& ready) {
            g_count = count;
            written = put(plat::encodeFrameRecord(f, count, ready));
            return written;
        }, &reason);
        if (!written) return false;
        if (handed == 0) return refuse(reason), true;
        end(plat::reply_status::ok, QSize(), QString());
        return true;
    }
    QImage img;
    int count = 0;
    if (!decode_shown_frame(q.path, q.frame, shown, &img, &count, &reason)) return refuse(reason), true;
    g_count = count = std::max(1, count);
    if (!put(plat::encodeFrameRecord(std::clamp(q.frame, 0, count - 1), count, img))) return false;
    end(plat::reply_status::ok, QSize(), QString());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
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
    rlimit as{};
    const rlimit no_core{0, 0};
    if (getrlimit(RLIMIT_AS, &as) != 0 || setrlimit(RLIMIT_CORE, &no_core) != 0) return 1;
    g_as_hard = as.rlim_max;
    std::set_new_handler(out_of_memory);
    qInstallMessageHandler(on_qt_message);
    // The kernel bounds what the readers take; Qt's own limit would only
    // refuse some of the same pictures with another reason.
    QImageReader::setAllocationLimit(0);
    if (!put(plat::encodeHello(vm_size_kb()))) return 1;

    for (;;) {
        char head[plat::kRequestHeadBytes];
        if (!get(head, sizeof head)) return 0;  // the program is done with us
        plat::request_record q;
        qint32 pathBytes = 0, dataBytes = 0;
        if (!plat::decodeRequestHead(head, &q, &pathBytes, &dataBytes)) return 2;
        g_id = q.id;
        g_count = 0;
        g_out_of_memory = false;
        if (!limit_memory() || !arm_cpu_timer(q.cpuMs)) {
            end(plat::reply_status::refused, QSize(), QStringLiteral("the reader cannot limit itself"));
            return 1;
        }
        QByteArray path(pathBytes, Qt::Uninitialized);
        if (!get(path.data(), pathBytes)) return 2;
        q.path = QString::fromUtf8(path);
        if (dataBytes > 0) {
            q.data = QByteArray(dataBytes, Qt::Uninitialized);
            if (!get(q.data.data(), dataBytes)) return 2;
        }
        if (!answer(q)) return 1;
        disarm_cpu_timer();
        free_memory();
        // What ran out of memory may have left anything half made.
        if (g_out_of_memory) return 3;
    }
}
