/*
 * Helpers shared by the tests: they build bytes by hand (hex, a GIF whose frames build on each
 * other, a PNG made row by row, encoded pictures), read and write files, and catch what goes to
 * descriptor 2 or to a Qt logging category. They also send wheel and drop events as the window
 * system would, offer names that are no regular file, end the program when a call hangs, and word
 * picture texts from a language file. Catching the log and the wording each keep their state in
 * globals of this file, which a message handler or a wording callback reads while the caller's
 * object or call lives.
 */
#include "test_support.h"

#include "platform/picture/picture_reader.h"
#include "platform/profile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDropEvent>
#include <QTest>
#include <QImage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <memory>
#include <mutex>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace testsupport {

// Only hex digits are kept, so "47 49\n46" becomes "474946" and then the bytes 0x47 0x49 0x46.
QByteArray hex(const char* text) {
    QByteArray digits;
    for (const char* p = text; *p; ++p)
        if (isxdigit(static_cast<unsigned char>(*p))) digits.append(*p);
    return QByteArray::fromHex(digits);
}

error_output_capture::error_output_capture() {
    // Flushed first so that text stdio still buffers goes to the old target, not into the capture.
    std::fflush(stderr);
    const int file = ::open(QFile::encodeName(dir_.filePath(QStringLiteral("stderr.txt"))).constData(),
                            O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // When the file cannot be opened, saved_ stays -1: nothing is caught and the destructor does
    // nothing.
    if (file < 0) return;
    // The duplicate keeps the old error output for the destructor; the file's own descriptor can
    // then close, since 2 now refers to it.
    saved_ = ::dup(2);
    ::dup2(file, 2);
    ::close(file);
}

error_output_capture::~error_output_capture() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
}

QByteArray error_output_capture::text() const {
    // Flushing makes stdio's buffered text part of what is read back.
    std::fflush(stderr);
    return readFile(dir_.filePath(QStringLiteral("stderr.txt")));
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    // Missing parent folders are made first; a short write also counts as failure.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(bytes) == bytes.size();
}

QByteArray growing_gif(int width, int frames, int shift) {
    QByteArray b = hex("474946383961");
    auto le16 = [&](int v) {
        b += char(v & 0xFF);
        b += char(v >> 8);
    };
    le16(width);
    // As many rows as the frames need: width 4 with 10 frames gives (10 + 3) / 4 = 3 rows.
    le16((frames + width - 1) / width);
    b += hex("81 00 00  000000 ff0000 00ff00 0000ff");
    for (int f = 0; f < frames; ++f) {
        // Colours cycle 1, 2, 3: frame 4 with shift 0 gets 1 + 4 % 3 = 2.
        const int colour = 1 + (f + shift) % 3;
        // LZW with codes of 3 bits: clear (4), the colour, end (5), low bits first.
        const int codes = 4 | colour << 3 | 5 << 6;
        b += hex("21f9 04 04 0000 00 00");  // kept in place when the next frame comes
        b += hex("2c");
        // Each frame covers one pixel, filling rows left to right: with width 4, frame 5 sits at
        // column 1, row 1.
        le16(f % width);
        le16(f / width);
        b += hex("0100 0100 00 02 02");
        // For colour 2 the codes are 4 + 16 + 320 = 340, written as 0x54 then 0x01.
        b += char(codes & 0xFF);
        b += char(codes >> 8);
        b += char(0);
    }
    return b + hex("3b");
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as empty, the same as an empty file.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// FTW_DEPTH visits a folder's contents before the folder, so it is empty when removed; FTW_PHYS
// removes links rather than following them.
void removeTree(const QByteArray& path) {
    // Children first; what cannot go is passed over.
    const auto remove = [](const char* name, const struct stat*, int, FTW*) {
        ::remove(name);
        // Returning 0 keeps the walk going after a failed remove.
        return 0;
    };
    ::nftw(path.constData(), remove, 16, FTW_DEPTH | FTW_PHYS);
}

QString writeScript(const QString& path, const QByteArray& body) {
    // Only the owner may read, write and run the script.
    if (!writeFile(path, "#!/bin/sh\n" + body + "\n") ||
        !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return QString();
    return path;
}

namespace {

// Shared by loggedDuring and the handler; the lock covers messages logged from other threads.
QMutex g_logMutex;
const char* g_logCategory = nullptr;
QStringList* g_logged = nullptr;
QtMessageHandler g_passOn = nullptr;

void noteMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    {
        const QMutexLocker lock(&g_logMutex);
        // Only messages of the chosen category are kept, and only while loggedDuring has a list in
        // place.
        if (g_logged && context.category && qstrcmp(context.category, g_logCategory) == 0) *g_logged << text;
    }
    // Every message still reaches the handler that was installed before.
    if (g_passOn) g_passOn(type, context, text);
}

}  // namespace

QStringList loggedDuring(const char* category, const std::function<void()>& run) {
    QStringList logged;
    {
        const QMutexLocker lock(&g_logMutex);
        g_logCategory = category;
        g_logged = &logged;
    }
    // Installing returns the previous handler, which is put back once run returns.
    g_passOn = qInstallMessageHandler(noteMessage);
    run();
    qInstallMessageHandler(g_passOn);
    // The list pointer is cleared under the lock, so no thread's late message writes into the
    // local list after it is returned.
    const QMutexLocker lock(&g_logMutex);
    g_logged = nullptr;
    return logged;
}

QByteArray encodedPicture(QSize size, const QColor& fill, const char* format) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(fill);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, format);
    return bytes;
}

namespace {

quint32 crc32Of(const QByteArray& bytes) {
    quint32 c = 0xFFFFFFFFu;
    for (char b : bytes) {
        c ^= quint8(b);
        // Reflected CRC-32 as PNG uses it: 0u - (c & 1) is all ones when the low bit is set and
        // zero otherwise, so the polynomial is applied without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
}

QByteArray bigEndian(quint32 v) {
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(b, 4);
}

QByteArray pngChunk(const QByteArray& type, const QByteArray& data) {
    // A PNG chunk: length, type, data, then the CRC over type and data.
    return bigEndian(quint32(data.size())) + type + data + bigEndian(crc32Of(type + data));
}

}  // namespace

QByteArray blankPng(QSize size) {
    QByteArray header = bigEndian(quint32(size.width())) + bigEndian(quint32(size.height()));
    header += QByteArray("\x01\x00\x00\x00\x00", 5);  // 1 bit grey, deflate, no filter, no interlace
    // Each row: filter 0, then width / 8 bytes of zeros (qCompress puts a
    // 4-byte length before its zlib stream).
    const QByteArray rows(qsizetype(size.height()) * (1 + (size.width() + 7) / 8), '\0');
    // Width 10 needs 1 + 17 / 8 = 3 bytes a row, so height 5 makes 15 zero bytes; dropping
    // qCompress's 4-byte length leaves the zlib stream IDAT expects.
    const QByteArray zlib = qCompress(rows, 9).mid(4);
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", zlib) +
           pngChunk("IEND", QByteArray());
}

QString fixture(const QString& relative) { return QStringLiteral(LED_SOURCE_DIR "/tests/fixtures/") + relative; }

void turn_wheel(QWidget* window, const QPoint& at, int delta) {
    QWindow* handle = window->window()->windowHandle();
    // A wheel event needs the window's handle, which exists only once the window is shown.
    if (!handle) qFatal("turn_wheel: %s is not shown", qPrintable(window->objectName()));
    // The event goes to the top-level window, so the point is given in its coordinates.
    const QPointF in_window = window->mapTo(window->window(), QPointF(at));
    QWheelEvent e(in_window, window->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(handle, &e);
}

void drop_onto(QWidget* widget, const QMimeData* data, const QPoint& at) {
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &enter);
    // A refused drag gets no move or drop, as the window system would send none.
    if (!enter.isAccepted()) return;
    QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
    QDropEvent dropped(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &dropped);
}

std::vector<special_file> special_files(const QString& folder) {
    std::vector<special_file> out;
    const QByteArray fifo = QFile::encodeName(folder + QStringLiteral("/pipe.png"));
    if (::mkfifo(fifo.constData(), 0600) == 0) out.push_back({"a FIFO", QFile::decodeName(fifo)});
    const QByteArray socket_path = QFile::encodeName(folder + QStringLiteral("/socket.txt"));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // The address was zeroed and the path must be strictly shorter than sun_path, so a terminating
    // zero always follows it.
    if (s >= 0 && size_t(socket_path.size()) < sizeof address.sun_path) {
        std::memcpy(address.sun_path, socket_path.constData(), size_t(socket_path.size()));
        if (::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            out.push_back({"a socket", QFile::decodeName(socket_path)});
    }
    // The socket's name stays in the folder after its descriptor closes.
    if (s >= 0) ::close(s);
    out.push_back({"a folder", folder});
    out.push_back({"a device", QStringLiteral("/dev/zero")});
    return out;
}

void within_deadline(const char* what, const std::function<void()>& call, std::chrono::seconds limit) {
    std::mutex m;
    std::condition_variable returned;
    bool done = false;
    std::thread watch([&] {
        std::unique_lock lock(m);
        // The predicate also covers a call that returned before the wait began.
        if (returned.wait_for(lock, limit, [&] { return done; })) return;
        std::fprintf(stderr, "FAILED: %s did not return within %lld s\n", what, static_cast<long long>(limit.count()));
        std::fflush(stderr);
        // _Exit ends at once without destructors, because the hanging call still holds the main
        // thread.
        std::_Exit(1);
    });
    call();
    {
        std::lock_guard lock(m);
        done = true;
    }
    returned.notify_one();
    watch.join();
}

// qWaitFor processes events while it polls `done`.
bool waitUntil(const std::function<bool()>& done, int ms) { return QTest::qWaitFor(done, ms); }

namespace {
std::unique_ptr<plat::IniFile> g_wording_file;
}  // namespace

picture_wording::picture_wording(const char* language) {
    // The file's Picture section is read by key, falling back to the English text; without a file
    // the callback returns the Chinese.
    if (language)
        g_wording_file =
            std::make_unique<plat::IniFile>(QStringLiteral(LED_SOURCE_DIR "/data/lang/") + QLatin1String(language));
    plat::set_picture_wording([](const char* key, const char* english, const char* chinese) {
        return g_wording_file ? g_wording_file->readString(QStringLiteral("Picture"), QString::fromLatin1(key),
                                                           QString::fromUtf8(english))
                              : QString::fromUtf8(chinese);
    });
}

picture_wording::~picture_wording() {
    // The callback is removed before the file it reads is freed.
    plat::set_picture_wording(nullptr);
    g_wording_file.reset();
}

}  // namespace testsupport
