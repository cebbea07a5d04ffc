/*
 * Stands in for a controller board that tests talk to over TCP, a pseudo-terminal (the serial
 * side) and UDP. Bytes from TCP and serial go into a per-source buffer, and consume() cuts them
 * into frame_records. handle_frame() checks each frame, reassembles program bundles and records
 * events and faults. Serial frames also get a scripted acknowledgement byte, and TCP frames can
 * get a fixed reply. All recorded state sits behind mutex_, so the accessors can read it from
 * other threads while the controller works in its own. FakeControllerHost creates that thread and
 * runs the setup calls in it with blocking queued calls.
 */
#include "fake_controller.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMutexLocker>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace fake {

namespace {

// Turns the four command bytes into eight lowercase hex digits, so {0x90,0x09,0x00,0x00} gives
// "90090000"; error and event lines use this form.
QString hex4(const std::uint8_t c[4]) { return QString::asprintf("%02x%02x%02x%02x", c[0], c[1], c[2], c[3]); }

// Expected data length of a command; -1 unknown command. *at_most: the
// length is an upper bound (data blocks).
int expected_length(const std::uint8_t c[4], bool* at_most, QList<int>* alternatives) {
    *at_most = false;
    alternatives->clear();
    // Looks up the first command byte, then checks the other three; any combination not listed
    // returns -1. For example, 90 09 01 02 expects exactly 512 data bytes and 90 09 01 10 expects
    // 128.
    switch (c[0]) {
    case 0x90:
        if (c[1] != 0x09) return -1;
        if (c[2] == 0x00 && c[3] == 0x00) return 1;
        if (c[2] == 0x05 && c[3] == 0x00) return 1;
        if (c[2] == 0x01 && c[3] == 0x10) return 128;
        if (c[2] == 0x01 && c[3] <= 2) return 512;
        if (c[2] == 0x04 && c[3] == 0x00) return 10;
        if (c[2] == 0x10 && c[3] == 0x00) return 288;
        return -1;
    case 0xA0:
        *at_most = true;
        return 512;
    case 0xA1:
        return (c[2] == 0 && c[3] == 0) ? 1 : -1;
    case 0xA2:
    case 0xA3:
    case 0xA5:
        if (c[1] || c[2] || c[3]) return -1;
        // Only all-zero trailing bytes are valid here: A2 takes 1 data byte, A3 takes 17 and A5
        // takes 48.
        return c[0] == 0xA2 ? 1 : c[0] == 0xA3 ? 17 : 48;
    case 0xB0:
        if (c[1] != 0x03) return -1;
        *at_most = true;
        return 1024;
    case 0xB1:
        if (c[2] || c[3]) return -1;
        if (c[1] == 0x00) return 1;
        if (c[1] == 0x01) return 1024;
        if (c[1] == 0x03) return 256;
        return -1;
    case 0xB2:
        if (c[1] != 0x01) return -1;
        *at_most = true;
        return 512;
    case 0xB3:
        if (c[2] || c[3]) return -1;
        if (c[1] == 0x00 || (c[1] >= 0x04 && c[1] <= 0x08)) {
            *alternatives = {1, 512};
            return 512;
        }
        return -1;
    case 0xC0:
    case 0xC2:
        if (c[1] != 0x00) return -1;
        *at_most = true;
        return 512;
    default:
        return -1;
    }
}

QString latin_field(const QByteArray& d, int offset, int size) {
    QByteArray f = d.mid(offset, size);
    const int nul = f.indexOf('\0');
    if (nul >= 0) f.truncate(nul);
    return QString::fromLatin1(f);
}

}  // namespace

FakeController::FakeController(QObject* parent) : QObject(parent) {}

FakeController::~FakeController() { close_all(); }

// The server is created and connected only once. A repeated call closes the old listener and
// listens again, while connections already accepted stay in tcp_buffers_. Returning serverPort()
// reports the real port when 0 was asked for.
quint16 FakeController::listen_tcp(quint16 port, const QHostAddress& address) {
    if (!server_) {
        server_ = new QTcpServer(this);
        connect(server_, &QTcpServer::newConnection, this, &FakeController::on_tcp_connection);
    }
    if (server_->isListening()) server_->close();
    if (!server_->listen(address, port)) return 0;
    return server_->serverPort();
}

quint16 FakeController::listen_udp(quint16 port, const QHostAddress& address) {
    if (!udp_) {
        udp_ = new QUdpSocket(this);
        connect(udp_, &QUdpSocket::readyRead, this, &FakeController::on_udp_data);
    }
    // Closing first lets a second call bind again on the same socket object.
    udp_->close();
    if (!udp_->bind(address, port)) return 0;
    return udp_->localPort();
}

QString FakeController::open_pty() {
    // A second call returns the existing terminal's path and opens no new one.
    if (master_fd_ >= 0) return QString::fromLocal8Bit(ptsname(master_fd_));
    const int m = posix_openpt(O_RDWR | O_NOCTTY);
    if (m < 0) return QString();
    if (grantpt(m) != 0 || unlockpt(m) != 0) {
        ::close(m);
        return QString();
    }
    const char* name = ptsname(m);
    const int s = name ? ::open(name, O_RDWR | O_NOCTTY) : -1;
    if (s < 0) {
        ::close(m);
        return QString();
    }
    // Raw on the serial end: no echo, no line editing, no translation. The
    // end stays open here so the master never reads EOF between sessions.
    termios t{};
    tcgetattr(s, &t);
    cfmakeraw(&t);
    tcsetattr(s, TCSANOW, &t);
    // The master end is made non-blocking so that on_pty_data()'s read loop ends with an error
    // once the data is drained, instead of blocking the thread.
    fcntl(m, F_SETFL, fcntl(m, F_GETFL) | O_NONBLOCK);
    master_fd_ = m;
    slave_fd_ = s;
    pty_notifier_ = new QSocketNotifier(m, QSocketNotifier::Read, this);
    connect(pty_notifier_, &QSocketNotifier::activated, this, &FakeController::on_pty_data);
    return QString::fromLocal8Bit(name);
}

void FakeController::close_all() {
    if (server_) server_->close();
    // The sockets leave the map first, and disconnect(this) drops their handlers, so the
    // disconnected lambda never runs for them. Because of that, no "closed" line or
    // unfinished-frame fault is logged here. The server and UDP objects are kept, so listen_tcp()
    // and listen_udp() can reuse them.
    const QList<QTcpSocket*> sockets = tcp_buffers_.keys();
    tcp_buffers_.clear();
    for (QTcpSocket* s : sockets) {
        s->disconnect(this);
        s->abort();
        s->deleteLater();
    }
    if (udp_) udp_->close();
    delete pty_notifier_;
    pty_notifier_ = nullptr;
    if (master_fd_ >= 0) ::close(master_fd_);
    if (slave_fd_ >= 0) ::close(slave_fd_);
    master_fd_ = slave_fd_ = -1;
}

void FakeController::write_serial(const QByteArray& bytes) {
    if (master_fd_ < 0) return;
    // Writes in a loop until every byte is out and retries on EINTR. A write that returns 0, or
    // any other failure such as a full buffer on the non-blocking master, stops the loop with the
    // rest unsent.
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(master_fd_, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
}

void FakeController::write_tcp(const QByteArray& bytes) {
    // Only sockets still in ConnectedState get the bytes; sockets that are closing are skipped.
    for (QTcpSocket* s : tcp_buffers_.keys())
        if (s->state() == QAbstractSocket::ConnectedState) s->write(bytes);
}

// answer_serial() takes these actions from the front, one per serial frame that no query reply
// answered, and falls back to default_ack_ once the list is empty.
void FakeController::script_acks(const QList<ack_action>& actions) {
    QMutexLocker lock(&mutex_);
    script_ = actions;
}

void FakeController::set_default_ack(const ack_action& action) {
    QMutexLocker lock(&mutex_);
    default_ack_ = action;
}

void FakeController::set_tcp_reply(const QByteArray& bytes) {
    QMutexLocker lock(&mutex_);
    tcp_reply_ = bytes;
}

QList<frame_record> FakeController::frames() const {
    QMutexLocker lock(&mutex_);
    return frames_;
}

QStringList FakeController::events() const {
    QMutexLocker lock(&mutex_);
    return events_;
}

QStringList FakeController::frame_log() const {
    QMutexLocker lock(&mutex_);
    return frame_log_;
}

QList<timed_line> FakeController::timed_log() const {
    QMutexLocker lock(&mutex_);
    return timed_log_;
}

// Uses steady_clock, so values are monotonic microseconds on the same base that timed_log() and
// log_file_line() use.
qint64 FakeController::now_us() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QStringList FakeController::events_without_blocks() const {
    QMutexLocker lock(&mutex_);
    QStringList out;
    for (const QString& e : events_)
        if (!e.startsWith(QLatin1String("block "))) out << e;
    return out;
}

QMap<int, QByteArray> FakeController::bundles() const {
    QMutexLocker lock(&mutex_);
    return bundles_;
}

QStringList FakeController::errors() const {
    QMutexLocker lock(&mutex_);
    return errors_;
}

int FakeController::acks_written() const {
    QMutexLocker lock(&mutex_);
    return acks_;
}

// Clears scripts, records, pending blocks and firmware state. It does not touch listeners, open
// connections, pty_buffer_ or tcp_connections_, so TCP connection numbers keep counting up across
// resets.
void FakeController::reset() {
    QMutexLocker lock(&mutex_);
    script_.clear();
    default_ack_ = ack_action();
    tcp_reply_.clear();
    frames_.clear();
    events_.clear();
    frame_log_.clear();
    timed_log_.clear();
    errors_.clear();
    pending_.clear();
    bundles_.clear();
    acks_ = 0;
    reply_script_.clear();
    default_reply_.clear();
    search_replies_.clear();
    firmware_ = firmware_state();
}

void FakeController::on_tcp_connection() {
    // Connections are numbered from 1 in the order they were accepted. On disconnect, any data
    // still unread is consumed first; the bytes left over after that form an incomplete frame and
    // are reported under that connection's origin.
    while (QTcpSocket* s = server_->nextPendingConnection()) {
        tcp_buffers_.insert(s, QByteArray());
        const int number = ++tcp_connections_;
        tcp_numbers_.insert(s, number);
        log(QStringLiteral("tcp %1 connected").arg(number));
        connect(s, &QTcpSocket::readyRead, this, [this, s] { on_tcp_data(s); });
        connect(s, &QTcpSocket::disconnected, this, [this, s, number] {
            on_tcp_data(s);
            QByteArray rest = tcp_buffers_.take(s);
            tcp_numbers_.remove(s);
            origin_ = QStringLiteral("tcp %1").arg(number);
            if (!rest.isEmpty()) error(QStringLiteral("tcp: %1 bytes of an unfinished frame").arg(rest.size()));
            origin_.clear();
            log(QStringLiteral("tcp %1 closed").arg(number));
            s->deleteLater();
        });
    }
}

void FakeController::on_tcp_data(QTcpSocket* s) {
    auto it = tcp_buffers_.find(s);
    if (it == tcp_buffers_.end()) return;
    // The frame count taken before lets the reply go out once for each frame this read completed:
    // three frames in one read get the reply three times.
    const qsizetype before = frames().size();
    // On the disconnect path the socket may no longer be open, and then only the bytes already
    // buffered are consumed.
    if (s->isOpen()) it.value().append(s->readAll());
    origin_ = QStringLiteral("tcp %1").arg(tcp_numbers_.value(s));
    consume(QStringLiteral("tcp"), it.value());
    origin_.clear();
    QByteArray reply;
    {
        QMutexLocker lock(&mutex_);
        reply = tcp_reply_;
    }
    if (!reply.isEmpty())
        for (qsizetype n = frames().size() - before; n > 0; --n) s->write(reply);
}

void FakeController::on_pty_data() {
    char buf[4096];
    for (;;) {
        // Reads until a short read or a failure. Once the non-blocking master is drained, the read
        // fails and the loop ends.
        const ssize_t n = ::read(master_fd_, buf, sizeof buf);
        if (n > 0) {
            pty_buffer_.append(buf, n);
            // A short read took all there was; more wakes the notifier again.
            if (size_t(n) < sizeof buf) break;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    origin_ = QStringLiteral("serial");
    // A partial frame stays in pty_buffer_ until later bytes complete it.
    consume(QStringLiteral("serial"), pty_buffer_);
    origin_.clear();
}

void FakeController::on_udp_data() {
    origin_ = QStringLiteral("udp");
    while (udp_->hasPendingDatagrams()) {
        QByteArray d(udp_->pendingDatagramSize(), '\0');
        QHostAddress from;
        udp_->readDatagram(d.data(), d.size(), &from);
        // The 8-byte literal includes the string's terminating NUL, so the prefix checked is
        // "search." followed by a zero byte.
        if (d.startsWith(QByteArray("search.", 8))) {
            answer_search(d, from);
        } else if (d.size() == 56 && d.startsWith("set_if")) {
            record(QStringLiteral("set_if %1 %2 %3")
                       .arg(latin_field(d, 8, 16), latin_field(d, 24, 16), latin_field(d, 40, 16)));
        } else {
            error(QStringLiteral("udp: unknown datagram of %1 bytes").arg(d.size()));
        }
    }
    origin_.clear();
}

// A frame is 55 AA, four command bytes, a big-endian data length n, then n data bytes and one
// check byte, 9 + n bytes in all. A 1-byte command frame is 10 bytes. The loop ends when the
// buffer holds no complete frame.
void FakeController::consume(const QString& transport, QByteArray& buffer) {
    for (;;) {
        // Resynchronise on the lead-in; anything before it is a fault.
        int skipped = 0;
        // Skips to the first 55 AA pair. If there is none, all but the last byte are dropped; for
        // 12 34 55, two bytes are skipped and 55 is kept in case AA follows.
        while (buffer.size() - skipped >= 2 &&
               !(std::uint8_t(buffer[skipped]) == 0x55 && std::uint8_t(buffer[skipped + 1]) == 0xAA))
            ++skipped;
        if (skipped) {
            error(QStringLiteral("%1: %2 stray bytes before a lead-in").arg(transport, QString::number(skipped)));
            buffer.remove(0, skipped);
        }
        if (buffer.size() < 8) return;
        const auto* p = reinterpret_cast<const std::uint8_t*>(buffer.constData());
        // The length is big-endian, so bytes 02 00 mean 512 data bytes.
        const int n = (p[6] << 8) | p[7];
        if (buffer.size() < 9 + n) return;
        frame_record f;
        f.transport = transport;
        for (int i = 0; i < 4; ++i) f.cmd[i] = p[2 + i];
        f.data = buffer.mid(8, n);
        f.raw = buffer.left(9 + n);
        std::uint8_t x = 0;
        for (int i = 0; i < n; ++i) x ^= p[8 + i];
        // The check byte is the XOR of the data bytes only; a frame with no data needs a check
        // byte of 0.
        f.check_ok = x == p[8 + n];
        buffer.remove(0, 9 + n);
        handle_frame(f);
        // Serial frames are answered even when their check byte or length was wrong, one answer
        // per frame.
        if (transport == QLatin1String("serial") && !answer_query(f)) answer_serial();
    }
}

void FakeController::handle_frame(const frame_record& f) {
    {
        QMutexLocker lock(&mutex_);
        // Every frame is stored before any check, so frames() also holds the faulty ones.
        frames_.append(f);
    }
    const QString cmd = hex4(f.cmd);
    if (!f.check_ok) {
        error(QStringLiteral("%1: bad check byte in %2").arg(f.transport, cmd));
        return;
    }
    bool at_most = false;
    QList<int> alternatives;
    const int want = expected_length(f.cmd, &at_most, &alternatives);
    const int n = int(f.data.size());
    if (want < 0) {
        error(QStringLiteral("%1: unknown command %2").arg(f.transport, cmd));
    } else if (at_most ? n > want : (alternatives.isEmpty() ? n != want : !alternatives.contains(n))) {
        error(QStringLiteral("%1: command %2 with %3 data bytes").arg(f.transport, cmd, QString::number(n)));
    }

    // Only exact-length frames are checked, which keeps the fixed offsets in check_settings()
    // inside the data.
    if (n == want && !at_most) check_settings(f);

    // For this program-control frame, cmd[1] is the row and the single data byte is the code. FF
    // with 00 clears every row, a row with 00 deletes it, and a row with 03 ends it and assembles
    // its bundle.
    if (f.cmd[0] == 0xA1 && n == 1) {
        const int row = f.cmd[1];
        const std::uint8_t code = std::uint8_t(f.data[0]);
        if (row == 0xFF && code == 0x00) {
            QMutexLocker lock(&mutex_);
            pending_.clear();
            bundles_.clear();
        } else if (row != 0xFF && code == 0x00) {
            QMutexLocker lock(&mutex_);
            pending_.remove(row);
            bundles_.remove(row);
        } else if (row != 0xFF && code == 0x03) {
            QMap<int, QByteArray> blocks;
            {
                QMutexLocker lock(&mutex_);
                blocks = pending_.take(row);
            }
            // Blocks 0..k: all full but the last, which is short (maybe empty).
            QByteArray bundle;
            bool ok = !blocks.isEmpty();
            int expect = 0;
            // Blocks 0, 1 and 2 of sizes 512, 512 and 100 give a 1124-byte bundle. A gap in the
            // numbering, or a last block of 512 or more, is reported, but the bundle is stored
            // anyway.
            for (auto it = blocks.begin(); it != blocks.end(); ++it, ++expect) {
                if (it.key() != expect) ok = false;
                const bool last = std::next(it) == blocks.end();
                if (last ? it.value().size() >= 512 : it.value().size() != 512) ok = false;
                bundle += it.value();
            }
            if (!ok) error(QStringLiteral("row %1: incomplete or disordered blocks at its end frame").arg(row));
            QMutexLocker lock(&mutex_);
            bundles_.insert(row, bundle);
        } else {
            error(QStringLiteral("program control %1 with code %2").arg(QString::number(row), QString::number(code)));
        }
        // Row FF is logged as "clear" whatever its code, even when the code was reported as a
        // fault above.
        record(row == 0xFF    ? QStringLiteral("clear")
               : code == 0x00 ? QStringLiteral("delete %1").arg(row)
               : code == 0x03 ? QStringLiteral("end %1").arg(row)
                              : QStringLiteral("cmd %1 %2").arg(cmd, QString::fromLatin1(f.data.toHex())));
        return;
    }
    // handle_firmware() gets the first chance at every frame other than A1; when it returns true,
    // nothing more is recorded here.
    if (handle_firmware(f)) return;
    if (f.cmd[0] == 0xA0) {
        const int row = f.cmd[1];
        // The block number is big-endian in the last two command bytes.
        const int block = (f.cmd[2] << 8) | f.cmd[3];
        {
            QMutexLocker lock(&mutex_);
            QMap<int, QByteArray>& blocks = pending_[row];
            if (block == 0) blocks.clear();  // a bundle starts over
            // A repeated block (a retried frame) replaces the earlier copy.
            if (!blocks.contains(block) && block != blocks.size())
                errors_ << QStringLiteral("row %1: block %2 out of order")
                               .arg(QString::number(row), QString::number(block));
            blocks.insert(block, f.data);
        }
        record(QStringLiteral("block %1 %2 %3").arg(QString::number(row), QString::number(block), QString::number(n)));
        return;
    }
    record(QStringLiteral("cmd %1 %2").arg(cmd, QString::fromLatin1(f.data.toHex())));
}

// What a controller would refuse inside the settings payloads: a network
// block whose own check byte is wrong, timer slots with a wrong check word or
// a minute past the end of the day.
void FakeController::check_settings(const frame_record& f) {
    const auto* d = reinterpret_cast<const std::uint8_t*>(f.data.constData());
    // For 90 xx 10, the XOR of all 288 bytes, check byte included, must be 0, and byte 10 must be
    // 'N'.
    if (f.cmd[0] == 0x90 && f.cmd[2] == 0x10) {
        std::uint8_t x = 0;
        for (char c : f.data) x ^= std::uint8_t(c);
        if (x != 0 || d[10] != 'N') error(QStringLiteral("net config block: bad check byte or marker"));
    } else if (f.cmd[0] == 0xA5 && f.data != QByteArray(48, char(0xFF))) {
        for (int s = 0; s < 3; ++s) {
            const auto word = [&](int i) { return d[16 * s + 2 * i] | (d[16 * s + 2 * i + 1] << 8); };
            if ((word(0) ^ word(1) ^ word(2)) != word(3) || word(1) >= 1440 || word(2) >= 1440)
                error(QStringLiteral("timer slot %1: bad check word or minute").arg(s + 1));
        }
    }
}

void FakeController::answer_serial() {
    ack_action a;
    {
        QMutexLocker lock(&mutex_);
        // Exactly one action is used per answered frame, even a silent one, so a script lines up
        // with frames in arrival order.
        a = script_.isEmpty() ? default_ack_ : script_.takeFirst();
    }
    switch (a.kind) {
    case ack_action::accept:
    case ack_action::fail_byte:
        write_pty(a.byte);
        break;
    case ack_action::silence:
        break;
    case ack_action::late: {
        const std::uint8_t b = a.byte;
        // The byte is written later by a timer in this thread, while the script has already moved
        // on to the next frame.
        QTimer::singleShot(a.delay_ms, this, [this, b] { write_pty(b); });
        break;
    }
    }
}

void FakeController::write_pty(std::uint8_t byte) {
    if (master_fd_ < 0) return;
    const char c = char(byte);
    // Timed before it goes: the sender cannot have it any earlier.
    const qint64 at = now_us();
    // acks_ and the "serial ack" line count only bytes that were actually written. That line goes
    // into timed_log_ but not frame_log_.
    if (::write(master_fd_, &c, 1) == 1) {
        {
            QMutexLocker lock(&mutex_);
            ++acks_;
        }
        log_timed(QStringLiteral("serial ack %1").arg(byte, 2, 16, QLatin1Char('0')), false, at);
    }
}

// Each line is added to events_, emitted, and then logged with its origin in front, such as
// "serial end 3".
void FakeController::record(const QString& line) {
    {
        QMutexLocker lock(&mutex_);
        events_ << line;
    }
    emit event_recorded(line);
    log(origin_.isEmpty() ? line : origin_ + QLatin1Char(' ') + line);
}

void FakeController::error(const QString& text) {
    {
        QMutexLocker lock(&mutex_);
        errors_ << text;
    }
    emit event_recorded(QStringLiteral("error: ") + text);
    // A fault is stored in errors_ and also goes into the frame log, so a session's faults appear
    // between its frames.
    log((origin_.isEmpty() ? QString() : origin_ + QLatin1Char(' ')) + QStringLiteral("error: ") + text);
}

// Frame-log lines are timed when they are logged, which for a frame is after it has been read.
void FakeController::log(const QString& line) { log_timed(line, true, now_us()); }

void FakeController::log_timed(const QString& line, bool in_frame_log, qint64 at) {
    {
        QMutexLocker lock(&mutex_);
        if (in_frame_log) frame_log_ << line;
        timed_log_.append({at, line});
    }
    emit frame_logged(at, line);
}

QString log_file_line(qint64 at_us, const QString& line) {
    // 1234567 µs becomes "      1234.567  line": whole milliseconds right-justified to width 10,
    // then three zero-padded digits after the dot.
    return QStringLiteral("%1.%2  %3")
        .arg(QString::number(at_us / 1000).rightJustified(10, QLatin1Char(' ')),
             QString::number(at_us % 1000).rightJustified(3, QLatin1Char('0')), line);
}

bool parse_log_file_line(const QString& text, timed_line* out) {
    const QString t = text.trimmed();
    const qsizetype gap = t.indexOf(QStringLiteral("  "));
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    // The first dot must come before the first double space with exactly three characters between
    // them. Trimming first lets the justified padding pass, and the text after the gap is kept
    // whole.
    if (gap < 0 || dot < 0 || dot > gap || gap - dot != 4) return false;
    bool ms_ok = false, us_ok = false;
    const qint64 ms = t.left(dot).toLongLong(&ms_ok);
    const qint64 us = t.mid(dot + 1, 3).toLongLong(&us_ok);
    if (!ms_ok || !us_ok) return false;
    out->at_us = ms * 1000 + us;
    out->line = t.mid(gap + 2);
    return true;
}

// ---------------------------------------------------------------------------

FakeControllerHost::FakeControllerHost() {
    // The controller has no parent so it can be moved to the worker thread; its sockets and
    // timers, created later inside the blocking calls, then belong to that thread's event loop.
    thread_ = new QThread;
    thread_->setObjectName(QStringLiteral("fake controller"));
    fake_ = new FakeController;
    fake_->moveToThread(thread_);
    thread_->start();
}

FakeControllerHost::~FakeControllerHost() {
    FakeController* f = fake_;
    // The controller is deleted in its own thread, which closes everything through close_all().
    // Only after that is the loop stopped, and the wait for the thread is capped at 5 seconds.
    QMetaObject::invokeMethod(
        f, [f] { delete f; }, Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait(5000);
    delete thread_;
}

quint16 FakeControllerHost::start_tcp(quint16 port, const QHostAddress& address) {
    quint16 got = 0;
    // The blocking queued call makes the reference captures valid, because the caller waits for
    // the result. Like every host call, it deadlocks if made from the worker thread itself.
    QMetaObject::invokeMethod(
        fake_, [&] { got = fake_->listen_tcp(port, address); }, Qt::BlockingQueuedConnection);
    return got;
}

quint16 FakeControllerHost::start_udp(quint16 port, const QHostAddress& address) {
    quint16 got = 0;
    QMetaObject::invokeMethod(
        fake_, [&] { got = fake_->listen_udp(port, address); }, Qt::BlockingQueuedConnection);
    return got;
}

QString FakeControllerHost::start_pty() {
    QString path;
    QMetaObject::invokeMethod(
        fake_, [&] { path = fake_->open_pty(); }, Qt::BlockingQueuedConnection);
    return path;
}

void FakeControllerHost::write_serial(const QByteArray& bytes) {
    QMetaObject::invokeMethod(
        fake_, [&] { fake_->write_serial(bytes); }, Qt::BlockingQueuedConnection);
}

void FakeControllerHost::write_tcp(const QByteArray& bytes) {
    QMetaObject::invokeMethod(
        fake_, [&] { fake_->write_tcp(bytes); }, Qt::BlockingQueuedConnection);
}

bool FakeControllerHost::wait_until(const std::function<bool()>& done, int timeout_ms) {
    // done() is tested before anything else, so a condition that already holds returns true at
    // once. Otherwise the calling thread's events run for up to 10 ms, the thread sleeps 2 ms, and
    // the loop repeats until the deadline passes and false is returned.
    QDeadlineTimer deadline(timeout_ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

}  // namespace fake
