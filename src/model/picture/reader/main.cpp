// picture_reader --shown W H (--frame N | --all) (-- PATH | --document):
// decodes one picture within the budget it sets itself (address space: what
// it uses once started plus 500 MB; CPU time: 2 s, after which the kernel
// ends it; no core file) and writes the frames, resampled to W x H, and the
// outcome to standard output in the reply format (platform/picture/
// picture_reply.h). --document reads the picture of a document from standard
// input and hands it back at its own size (W and H are 0 then).
#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "model/picture/picture.h"
#include "platform/picture/picture_reader.h"
#include "platform/picture/picture_reply.h"

namespace {

bool g_out_of_memory = false;
int g_count = 0;

bool put(const QByteArray& bytes) {
    const bool ok = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size());
    std::fflush(stdout);
    return ok;
}

void end(plat::reply_status status, QSize natural, const QString& reason) {
    put(plat::encodeEndRecord(status, g_count, natural, reason));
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

bool limit(int resource, rlim_t soft, rlim_t hard) {
    const rlimit r{soft, hard};
    return setrlimit(resource, &r) == 0;
}

bool limit_self() {
    const long used = vm_size_kb();
    if (used < 0) return false;
    const rlim_t budget = rlim_t(used) * 1024 + rlim_t(plat::kPictureMemoryBudget);
    const rlim_t cpu = rlim_t(plat::picture_cpu_limit());
    return limit(RLIMIT_CORE, 0, 0) && limit(RLIMIT_AS, budget, budget) && limit(RLIMIT_CPU, cpu, cpu + 1);
}

QByteArray read_input() {
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) return {};
    return in.readAll();
}

bool memory_reason(const QString& reason) {
    return g_out_of_memory || reason.contains(QLatin1String("memory"), Qt::CaseInsensitive);
}

void refuse(const QString& reason) {
    end(memory_reason(reason) ? plat::reply_status::out_of_memory : plat::reply_status::refused, QSize(), reason);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList all_args = app.arguments();
    // Options stand before "--"; what follows is the file's name, whatever it looks like.
    const qsizetype pathAt = all_args.indexOf(QStringLiteral("--"));
    const QStringList args = pathAt > 0 ? all_args.mid(0, pathAt) : all_args;
    bool sizeOk = false, heightOk = false, frameOk = true;
    const bool document = args.contains(QStringLiteral("--document"));
    const bool all = args.contains(QStringLiteral("--all"));
    const qsizetype shownAt = args.indexOf(QStringLiteral("--shown"));
    const qsizetype frameAt = args.indexOf(QStringLiteral("--frame"));
    const QSize shown(shownAt > 0 && shownAt + 2 < args.size() ? args[shownAt + 1].toInt(&sizeOk) : 0,
                      shownAt > 0 && shownAt + 2 < args.size() ? args[shownAt + 2].toInt(&heightOk) : 0);
    const int frame = frameAt > 0 && frameAt + 1 < args.size() ? args[frameAt + 1].toInt(&frameOk) : 0;
    const QString path = pathAt > 0 && pathAt + 2 == all_args.size() ? all_args[pathAt + 1] : QString();
    if (!sizeOk || !heightOk || !frameOk || (document == !path.isEmpty())) {
        std::fputs("usage: picture_reader --shown W H (--frame N | --all) (-- PATH | --document)\n", stderr);
        return 2;
    }

    // The readers' plugins are found and loaded before the limits: they are
    // the program's own, not the picture's.
    for (const char* format : {"gif", "ico", "tiff", "jpeg", "png", "bmp", "pbm"}) {
        QBuffer none;
        none.setData(QByteArray(16, '\0'));
        none.open(QIODevice::ReadOnly);
        QImageReader(&none, format).canRead();
    }
    if (!limit_self()) {
        end(plat::reply_status::refused, QSize(), QStringLiteral("the reader cannot limit itself"));
        return 1;
    }
    std::set_new_handler(out_of_memory);
    qInstallMessageHandler(on_qt_message);
    // The kernel bounds what the readers take; Qt's own limit would only
    // refuse some of the same pictures with another reason.
    QImageReader::setAllocationLimit(0);

    QString reason;
    if (document) {
        QImage img;
        if (!decode_document_picture(read_input(), &img, &reason)) return refuse(reason), 0;
        g_count = 1;
        if (!shown.isEmpty()) img = resample_nearest(img, shown.width(), shown.height());
        if (img.isNull()) return refuse(QStringLiteral("out of memory")), 0;
        put(plat::encodeFrameRecord(0, 1, img));
        end(plat::reply_status::ok, img.size(), QString());
        return 0;
    }
    if (all) {
        bool written = true;
        const int handed = decode_shown_frames(path, shown, [&](int f, int count, const QImage& ready) {
            g_count = count;
            written = put(plat::encodeFrameRecord(f, count, ready));
            return written;
        }, &reason);
        if (!written) return 1;
        if (handed == 0) return refuse(reason), 0;
        end(plat::reply_status::ok, QSize(), QString());
        return 0;
    }
    QImage img;
    int count = 0;
    if (!decode_shown_frame(path, frame, shown, &img, &count, &reason)) return refuse(reason), 0;
    g_count = count = std::max(1, count);
    put(plat::encodeFrameRecord(std::clamp(frame, 0, count - 1), count, img));
    end(plat::reply_status::ok, QSize(), QString());
    return 0;
}
