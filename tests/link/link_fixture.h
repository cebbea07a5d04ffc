#pragma once
// Shared pieces of the link tests: a recording notifier and status panel, a
// controller record of our own, a link context wired to the fake controller
// with scaled-down waits, sessions of the transport run on the test's own
// thread, and the wait for an asynchronous sender's answer.
#include <gtest/gtest.h>

#include <QSerialPort>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>

#include "fake_controller.h"
#include "link/link_context.h"
#include "link/program_transfer.h"
#include "model/Struct.h"
#include "model/services.h"
#include "platform/apppaths.h"

namespace linktest {

class RecordingNotifier : public Notifier {
public:
    QStringList boxes;
    void message_box(const QString& text, const QString&) override { boxes << text; }
    bool confirm(const QString& text, const QString&) override {
        boxes << text;
        return true;
    }
    bool input_box(const QString&, const QString&, QString*) override { return false; }
};

// What the sending dialog's transfer shows.
class RecordingView : public send_view {
public:
    QStringList log;  // "black: text" / "red: text"
    QList<int> percents;
    QList<int> maxima;
    int last_position = 0;
    bool enabled = true;
    int closes = 0;
    QList<bool> enabled_history;

    void set_send_enabled(bool e) override {
        enabled = e;
        enabled_history << e;
    }
    void set_progress_maximum(int m) override { maxima << m; }
    void set_progress(int p) override { last_position = p; }
    void set_percent(int p) override { percents << p; }
    void add_send_log(const QString& text, plat::WinColor colour) override {
        log << (colour == log_red ? QStringLiteral("red: ") : QStringLiteral("black: ")) + text;
    }
    void close_dialog() override { ++closes; }
};

class RecordingStatus : public LinkStatusPanel {
public:
    QStringList texts;
    void set_link_status(const QString& text) override { texts << text; }
};

// Pauses at a hundredth of the real ones; time-outs stay generous, and the
// acknowledgement window (50 polls) stays wide enough for a loaded machine.
inline link_timing test_timing() {
    link_timing t = link_timing().scaled(0.01);
    t.ack_wait_ms = 4;
    t.connect_timeout_ms = 3000;
    t.disconnect_timeout_ms = 3000;
    // A relay reply ends its wait when it arrives; only a silent server waits
    // out all the polls.
    t.relay_connect_timeout_ms = 3000;
    t.relay_reply_wait_ms = 30;
    return t;
}

// Starts an asynchronous sender, given the callback for its answer, and
// waits (bounded) for that answer while the test's events run.
template <class R> R answer_of(const std::function<void(std::function<void(R)>)>& start, int ms = 30000) {
    auto got = std::make_shared<std::optional<R>>();
    start([got](R r) { *got = r; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return got->has_value(); }, ms)) << "no answer";
    return got->value_or(R{});
}

// The frames and answers of a serial exchange in the fake's timed log: each
// frame must come after the answer to the one before it, by at least the
// pause the sender keeps after that one (pause_after(k) ms for frame k,
// counted from 0), and, when late_ms is not negative, by no more than
// late_ms beyond it (a stall). The faults found, one line each.
inline QStringList serial_timing_faults(const QList<fake::timed_line>& log, const std::function<int(int)>& pause_after,
                                        int late_ms = -1) {
    QList<qint64> frames, answers;
    QStringList faults;
    for (const fake::timed_line& l : log) {
        if (!l.line.startsWith(QLatin1String("serial ")) || l.line.startsWith(QLatin1String("serial error")))
            continue;
        if (l.line.startsWith(QLatin1String("serial ack"))) {
            if (answers.size() < frames.size()) answers << l.at_us;
            continue;
        }
        if (!frames.isEmpty() && answers.size() < frames.size())
            faults << QStringLiteral("frame %1 (%2) before the answer to the one before").arg(frames.size()).arg(l.line);
        while (answers.size() < frames.size()) answers << l.at_us;
        frames << l.at_us;
        const int k = int(frames.size()) - 1;
        if (k == 0) continue;
        const qint64 earliest = answers[k - 1] + qint64(pause_after(k - 1)) * 1000;
        if (l.at_us < earliest)
            faults << QStringLiteral("frame %1 (%2) %3 us early").arg(k).arg(l.line).arg(earliest - l.at_us);
        else if (late_ms >= 0 && l.at_us > earliest + qint64(late_ms) * 1000)
            faults << QStringLiteral("frame %1 (%2) %3 ms late").arg(k).arg(l.line).arg((l.at_us - earliest) / 1000);
    }
    return faults;
}

// Links the card to the fake over TCP on 127.0.0.1, fixed-address mode;
// false when the fake could not listen.
inline bool link_to_fake_tcp(fake::FakeControllerHost& host, link_context& link, control_card_struct& card) {
    const quint16 port = host.start_tcp(0);
    link.tcp_port = port;
    card.Screen_Mode = 1;
    card.Screen_Net_Mode = 1;
    card.Screen_IP = QStringLiteral("127.0.0.1");
    return port != 0;
}

// Does what starts a transfer on the link (a click, a command) and waits,
// bounded, for the transfer's end to be delivered.
inline bool transfer_ends(link_context& link, const std::function<void()>& start, int ms = 30000) {
    QSignalSpy ended(&link, &link_context::transfer_finished);
    start();
    return ended.count() > 0 || ended.wait(ms);
}

class LinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_services();
        services().notifier = &notifier;
        link = std::make_unique<link_context>();
        link->card = [this] { return &card; };
        link->status = &status;
        link->timing = test_timing();
        link->adapters = [] { return std::optional<QList<ledlink::adapter_entry>>(QList<ledlink::adapter_entry>()); };
        link->serial_ports = [this] { return ports; };
        card.Screen_Mode = 0;
        card.Screen_Com = QStringLiteral("COM7");
    }
    void TearDown() override {
        session_.reset();
        link.reset();
        reset_services();
    }

    // A session of the transport on the test's own thread, to the link's
    // destination as it stands now: its status texts go to `status`, its
    // boxes to the notifier.
    link_session& session() {
        session_.reset();
        session_sinks sinks;
        sinks.status = [this](const QString& t) { status.set_link_status(t); };
        sinks.notice = [this](const QString& t) { notifier.message_box(t, QString()); };
        session_ = std::make_unique<link_session>(fix_destination(*link), link->timing, channel_, sinks);
        return *session_;
    }
    // Ends the session as a transfer's end does: whatever is open closes.
    void end_session() { session_.reset(); }

    // Serial link to the fake's pseudo-terminal, listed as COM7.
    void use_serial() {
        pty = host.start_pty();
        ASSERT_FALSE(pty.isEmpty());
        ports = {{QStringLiteral("COM7"), pty}};
        card.Screen_Mode = 0;
        card.Screen_Com = QStringLiteral("COM7");
    }
    // Network link in fixed-address mode to the fake on 127.0.0.1.
    void use_tcp() { ASSERT_TRUE(link_to_fake_tcp(host, *link, card)); }
    // Nothing holds the pseudo-terminal: no port of ours, no lock file.
    bool port_opens_again() {
        QSerialPort again;
        again.setPortName(pty);
        return again.open(QIODevice::ReadWrite);
    }
    bool transfer_ends(const std::function<void()>& start) { return linktest::transfer_ends(*link, start); }
    bool wait_events(int count, int ms = 30000) {
        return QTest::qWaitFor([&] { return host.fake().events().size() >= count; }, ms);
    }
    // The fake has logged the line (bounded wait).
    bool logged(const QString& line, int ms = 30000) {
        return QTest::qWaitFor([&] { return host.fake().frame_log().contains(line); }, ms);
    }
    // After each TCP frame the transfer waits for the controller's answer,
    // which comes only when answer_tcp() gives it: the transfer stays in that
    // wait for as long as the test acts there (its bound is generous).
    void hold_tcp_answers() { link->timing.tcp_reply_wait_ms = 60000; }
    void answer_tcp() { host.write_tcp(QByteArray(1, '\x03')); }

    RecordingNotifier notifier;
    RecordingStatus status;
    control_card_struct card;
    QList<serial_port_entry> ports;
    QString pty;
    fake::FakeControllerHost host;
    std::unique_ptr<link_context> link;

private:
    direct_channel channel_;
    std::unique_ptr<link_session> session_;
};

// A dialog on its own: a program folder of its own, and a record whose link
// opens nothing until the test links the fake.
class DialogTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        plat::setProgramFolder(dir.path() + QLatin1Char('/'));
        card.Screen_Mode = 2;
    }
    void TearDown() override {
        plat::setProgramFolder(QString());
        LinkTest::TearDown();
    }
    QTemporaryDir dir;
};

}  // namespace linktest
