#pragma once
// Shared pieces of the link tests: a recording notifier and status panel, a
// controller record of our own, and a link context wired to the fake
// controller with scaled-down waits.
#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "fake_controller.h"
#include "link/link_transport.h"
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
        link.reset();
        reset_services();
    }

    // Serial link to the fake's pseudo-terminal, listed as COM7.
    void use_serial() {
        pty = host.start_pty();
        ASSERT_FALSE(pty.isEmpty());
        ports = {{QStringLiteral("COM7"), pty}};
        card.Screen_Mode = 0;
        card.Screen_Com = QStringLiteral("COM7");
    }
    // Network link in fixed-address mode to the fake on 127.0.0.1.
    void use_tcp() {
        const quint16 port = host.start_tcp(0);
        ASSERT_NE(port, 0);
        link->tcp_port = port;
        card.Screen_Mode = 1;
        card.Screen_Net_Mode = 1;
        card.Screen_IP = QStringLiteral("127.0.0.1");
    }
    bool wait_events(int count, int ms = 5000) {
        return fake::FakeControllerHost::wait_until([&] { return host.fake().events().size() >= count; }, ms);
    }

    RecordingNotifier notifier;
    RecordingStatus status;
    control_card_struct card;
    QList<serial_port_entry> ports;
    QString pty;
    fake::FakeControllerHost host;
    std::unique_ptr<link_context> link;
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
