#pragma once
// A fake controller board. It listens on TCP, on a pseudo-terminal (the
// serial side) and on UDP, parses and checks every frame, answers the serial
// acknowledgement as scripted, reassembles each program's bundle from its
// blocks and records every other command.
//
// FakeController lives in one thread (its own event loop); its accessors may
// be called from any thread. FakeControllerHost runs one in a worker thread.
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class QSocketNotifier;
class QTcpServer;
class QTcpSocket;
class QThread;
class QUdpSocket;

namespace fake {

// How the serial side answers one frame.
struct ack_action {
    enum kind_t { accept, silence, fail_byte, late } kind = accept;
    std::uint8_t byte = 3;  // the byte written (accept, fail_byte, late)
    int delay_ms = 0;       // late: written after this delay

    static ack_action accept_with(std::uint8_t b = 3) { return {accept, b, 0}; }
    static ack_action none() { return {silence, 0, 0}; }
    static ack_action failure(std::uint8_t b = 1) { return {fail_byte, b, 0}; }
    static ack_action after(int ms, std::uint8_t b = 3) { return {late, b, ms}; }
};

// A scripted serial answer, written in pieces with a pause between them.
struct serial_reply {
    QList<QByteArray> pieces;
    int gap_ms = 0;
};

// A line of the frame log with the moment it was logged: microseconds of the
// system's monotonic clock (std::chrono::steady_clock), the clock every
// process on the machine shares.
struct timed_line {
    qint64 at_us = 0;
    QString line;
};

struct frame_record {
    QString transport;  // "tcp", "serial"
    std::uint8_t cmd[4] = {};
    QByteArray data;
    QByteArray raw;
    bool check_ok = false;
};

class FakeController : public QObject {
    Q_OBJECT
public:
    explicit FakeController(QObject* parent = nullptr);
    ~FakeController() override;

    // Call these in the controller's own thread (FakeControllerHost does).
    // Port 0 picks a free port; the port listened on is returned (0: failed).
    quint16 listen_tcp(quint16 port, const QHostAddress& address = QHostAddress::LocalHost);
    quint16 listen_udp(quint16 port, const QHostAddress& address = QHostAddress::LocalHost);
    // Opens a pseudo-terminal in raw mode; returns the path of its serial end.
    QString open_pty();
    void close_all();
    // Writes bytes to the serial side unasked (a stray or stale answer).
    void write_serial(const QByteArray& bytes);
    // Writes bytes unasked on every open TCP connection: an answer that ends
    // a sender's wait after its frame when the test chooses.
    void write_tcp(const QByteArray& bytes);

    // Thread-safe from here on.
    void script_acks(const QList<ack_action>& actions);  // used before the default
    void set_default_ack(const ack_action& action);
    void set_tcp_reply(const QByteArray& bytes);  // written after each TCP frame

    QList<frame_record> frames() const;
    // One line per frame: "clear", "delete <row>", "block <row> <n> <bytes>",
    // "end <row>", "set_if <address> <mask> <gateway>", or
    // "cmd <c0c1c2c3> <data hex>".
    QStringList events() const;
    QStringList events_without_blocks() const;
    // The same lines and every fault in the order they came, each after
    // where it came from ("tcp <n>" for the n-th connection, "serial",
    // "udp"), with "tcp <n> connected" and "tcp <n> closed" between them:
    // which frames went out in which session.
    QStringList frame_log() const;
    // The frame log with times, and between its lines "serial ack <hex>" for
    // each acknowledgement byte written, timed just before it was written: a
    // sender must not send its next frame before the answer to the last.
    // A frame is timed when it has been read, so its time is never earlier
    // than its arrival; compared with the acknowledgement before it, an
    // early frame shows, a late reading only adds.
    QList<timed_line> timed_log() const;
    static qint64 now_us();
    // Bundles completed by their end frame, by row (the last one sent per row).
    QMap<int, QByteArray> bundles() const;
    // Every fault found in what arrived (bad lead-in, check byte, length,
    // unknown command, blocks out of order, incomplete bundle, a settings
    // payload with a wrong check value).
    QStringList errors() const;
    int acks_written() const;
    void reset();

    // Discovery (fake_discovery.cpp). A serial query for the identity or the
    // installed program (90 09 00 00, 90 09 05 00) is answered with the next
    // scripted reply, else with the default reply; with neither it is
    // acknowledged like any other frame. Thread-safe.
    void script_serial_replies(const QList<serial_reply>& replies);
    void set_serial_reply(const QByteArray& bytes);
    // Each "search." datagram on UDP is recorded as "search <address>" and
    // answered with these datagrams, sent to the requester at reply_port.
    void set_search_replies(const QList<QByteArray>& datagrams, quint16 reply_port);

    // Controller programs and fonts (fake_firmware.cpp). A scrambled update is
    // undone with the key tables of a program header (bytes 256..1534 of the
    // program file, as a real board holds them) and the mask table the update
    // sends. After an update the program read-back answers with the new
    // program's type, version and date unless a reply is scripted.
    // Thread-safe.
    void set_firmware_key(const QByteArray& header);
    // The body of the last scrambled update completed by its end frame, and
    // the 256 header bytes it ended with.
    QByteArray scrambled_program() const;
    QByteArray scrambled_head() const;
    // The last external-flash update completed by its finish frame: the
    // 2048 header bytes, then the body.
    QByteArray flash_program() const;
    // The blocks of a font (command byte 0xC0 or 0xC2) put together.
    QByteArray font(std::uint8_t kind) const;

signals:
    void event_recorded(const QString& line);
    void frame_logged(qint64 at_us, const QString& line);

private:
    void on_tcp_connection();
    void on_tcp_data(QTcpSocket* socket);
    void on_pty_data();
    void on_udp_data();
    void consume(const QString& transport, QByteArray& buffer);
    void handle_frame(const frame_record& f);
    void check_settings(const frame_record& f);
    void answer_serial();
    void write_pty(std::uint8_t byte);
    bool answer_query(const frame_record& f);
    void answer_search(const QByteArray& request, const QHostAddress& from);
    void write_pieces(QList<QByteArray> pieces, int gap_ms);
    bool handle_firmware(const frame_record& f);
    void finish_scrambled(const QByteArray& head);
    void finish_flash();
    QByteArray installed_reply() const;
    void record(const QString& line);
    void error(const QString& text);
    void log(const QString& line);
    void log_timed(const QString& line, bool in_frame_log, qint64 at_us);

    mutable QMutex mutex_;
    QTcpServer* server_ = nullptr;
    QUdpSocket* udp_ = nullptr;
    QMap<QTcpSocket*, QByteArray> tcp_buffers_;
    QMap<QTcpSocket*, int> tcp_numbers_;
    int tcp_connections_ = 0;
    QString origin_;  // where the frames being read came from
    int master_fd_ = -1;
    int slave_fd_ = -1;
    QSocketNotifier* pty_notifier_ = nullptr;
    QByteArray pty_buffer_;

    QList<ack_action> script_;
    ack_action default_ack_;
    QByteArray tcp_reply_;
    QList<frame_record> frames_;
    QStringList events_;
    QStringList frame_log_;
    QList<timed_line> timed_log_;
    QStringList errors_;
    QMap<int, QMap<int, QByteArray>> pending_;  // row -> block number -> data
    QMap<int, QByteArray> bundles_;
    int acks_ = 0;

    struct firmware_state {
        QByteArray key;    // a program header holding the key tables
        QByteArray table;  // the mask table of the running update
        bool started = false;
        QMap<int, QByteArray> scrambled;  // block number -> data as received
        QByteArray scrambled_head, scrambled_body;
        QMap<int, QByteArray> flash;
        QByteArray quarters[4];
        bool announced = false;
        QByteArray flash_program;
        QMap<int, QMap<int, QByteArray>> fonts;  // kind -> block number -> data
        QByteArray installed;                    // header of the program installed last
    } firmware_;

    QList<serial_reply> reply_script_;
    QByteArray default_reply_;
    QList<QByteArray> search_replies_;
    quint16 search_reply_port_ = 50611;
};

// "<milliseconds, 3 decimals>  <line>", as the --log file holds it, and back
// (false for a line that is not one).
QString log_file_line(qint64 at_us, const QString& line);
bool parse_log_file_line(const QString& text, timed_line* out);

// A FakeController running in a worker thread of its own.
class FakeControllerHost {
public:
    FakeControllerHost();
    ~FakeControllerHost();
    FakeControllerHost(const FakeControllerHost&) = delete;
    FakeControllerHost& operator=(const FakeControllerHost&) = delete;

    FakeController& fake() { return *fake_; }
    quint16 start_tcp(quint16 port = 0, const QHostAddress& address = QHostAddress::LocalHost);
    quint16 start_udp(quint16 port = 0, const QHostAddress& address = QHostAddress::LocalHost);
    QString start_pty();
    void write_serial(const QByteArray& bytes);
    void write_tcp(const QByteArray& bytes);

    // Lets the calling thread's events run until done() holds or timeout_ms pass.
    static bool wait_until(const std::function<bool()>& done, int timeout_ms);

private:
    QThread* thread_ = nullptr;
    FakeController* fake_ = nullptr;
};

}  // namespace fake
