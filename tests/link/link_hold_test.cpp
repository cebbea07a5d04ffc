// One transfer on the link at a time. The window stays live while a transfer
// runs, so any other command may start in the middle of it (a click that
// arrives meanwhile); such a command must send nothing, or its frames land
// inside the transfer's session (TCP) or it reopens the port under it
// (serial). Here every command that talks to the controller starts during a
// program update's pause after its first block: each says that the link is
// busy, the controller sees the update's frames alone and rebuilds the file.
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include "controls.h"
#include "firmware_fixture.h"
#include "link/brightness.h"
#include "link/dialogs/search.h"
#include "link/discovery_channels.h"
#include "link/net_config.h"
#include "link/play_control.h"
#include "link/program_transfer.h"
#include "link/scan_files.h"
#include "link/screen_params.h"
#include "link/timer_switch.h"

using namespace firmware;
using namespace firmwaretest;

namespace {

struct quiet_sink : discovery::discovery_sink {
    void set_search_status(const QString&) override {}
    void add_search_row(const discovery::search_row&) override {}
};

class LinkHold : public FirmwareTest {
protected:
    // A command of the program and what it tried.
    struct command {
        const char* name;
        std::function<void()> run;
    };

    QList<command> commands() {
        return {
            {"play control", [this] { send_play_control(*link, play_pause); }},
            {"brightness", [this] { send_brightness(*link, card); }},
            {"timer switch", [this] { send_timer_switch(*link, card); }},
            {"search", [this] { discovery::serial_discover(link_hold(*link), sink, discovery::discovery_setup()); }},
            {"screen parameters",
             [this] { screenparam::send_screen_params(*link, screenparam::screen_param_block("S", 64, 32, 0, 0, 0)); }},
            {"clock", [this] { screenparam::send_clock(*link, QDateTime(QDate(2024, 5, 6), QTime(10, 0))); }},
            {"scan file",
             [this] { scanfile::send_scan_file(*link, QStringLiteral(LED_SOURCE_DIR "/data/zx/通用P10单红.zx")); }},
            {"network configuration",
             [this] {
                 QByteArray block;
                 net_settings s = net_settings_from_card(card);
                 s.address = QStringLiteral("10.0.0.9");
                 s.mask = QStringLiteral("255.0.0.0");
                 s.gateway = QStringLiteral("10.0.0.1");
                 if (build_net_config_block(s, &block).kind == net_config_fault::none) send_net_config(*link, block);
             }},
            {"program send",
             [this] {
                 transfer_options o;
                 o.work_folder = work_folder;
                 run_program_transfer(*link, {{QStringLiteral("P1   ( 700 B )"), true}}, o, send_view_);
             }},
            {"font download", [this] { font_download(*link, font_kind::ascii, font, progress_); }},
            {"second update",
             [this] { program_update(*link, update_kind::flash, program_path, 0x21, progress_, options); }},
            {"read-back", [this] { discovery::read_controller_info(*link, {}, {}); }},
        };
    }

    void SetUp() override {
        FirmwareTest::SetUp();
        program = program_file(0x21, 3 * 512 + 100);
        program_path = file("a.app", program);
        font = file("ascii.bin", QByteArray(700, 'f'));
        work_folder = dir.path() + "/tmp/";
        QDir().mkpath(work_folder + "prg1");
        ASSERT_TRUE(testsupport::writeFile(work_folder + "prg1/prg1.prz", QByteArray(700, 'b')));
    }

    // The external-flash update with every command started in its pause
    // after block 0 (the update's end comes after that pause has been told
    // here, so the update still holds the link); the boxes of those commands.
    QStringList update_with_commands_in_its_pause() {
        QStringList said;
        bool tried = false;
        link->pause_taken = [&](int) {
            if (tried) return;
            tried = true;
            for (const command& c : commands()) {
                asker.boxes.clear();
                c.run();
                said << QStringLiteral("%1: %2").arg(QLatin1String(c.name), asker.boxes.join(QLatin1Char('|')));
            }
            asker.boxes.clear();
        };
        EXPECT_EQ(update(update_kind::flash, program_path, 0x21), download_result::done);
        EXPECT_TRUE(tried);
        return said;
    }

    QStringList busy_everywhere() {
        QStringList out;
        for (const command& c : commands()) out << QStringLiteral("%1: 正在通信中,请稍候...").arg(QLatin1String(c.name));
        return out;
    }

    QByteArray program;
    QString program_path, font, work_folder;
    quiet_sink sink;
    linktest::RecordingView send_view_;
    recording_progress progress_;
};

// The update's own frames in order: 4 body blocks, the announcement, the
// four header quarters, the finish.
QStringList flash_update_lines(const QString& origin) {
    QStringList lines;
    for (int n = 0; n < 3; ++n) lines << origin + QStringLiteral(" flash block %1 512").arg(n);
    lines << origin + " flash block 3 100" << origin + " flash announce";
    for (int q = 0; q < 4; ++q) lines << origin + QStringLiteral(" flash header %1").arg(q);
    lines << origin + " flash end";
    return lines;
}

TEST_F(LinkHold, OverTcpNoOtherFrameEntersAnUpdatesSession) {
    use_tcp();
    EXPECT_EQ(update_with_commands_in_its_pause(), busy_everywhere());
    EXPECT_EQ(asker.boxes, QStringList{"升级完成!"});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return host.fake().frame_log().contains(QStringLiteral("tcp 1 closed")); }, 30000));
    EXPECT_EQ(host.fake().frame_log(),
              QStringList{"tcp 1 connected"} + flash_update_lines("tcp 1") + QStringList{"tcp 1 closed"});
    EXPECT_EQ(host.fake().flash_program(), program);
    EXPECT_TRUE(host.fake().errors().isEmpty()) << host.fake().errors().join('\n').toStdString();
}

TEST_F(LinkHold, OverSerialNoOtherCommandReopensThePortUnderAnUpdate) {
    use_serial();
    EXPECT_EQ(update_with_commands_in_its_pause(), busy_everywhere());
    EXPECT_EQ(asker.boxes, QStringList{"升级完成!"});
    ASSERT_TRUE(wait_events(10));
    EXPECT_EQ(host.fake().frame_log(), flash_update_lines("serial"));
    EXPECT_EQ(host.fake().flash_program(), program);
    EXPECT_TRUE(host.fake().errors().isEmpty()) << host.fake().errors().join('\n').toStdString();
}

// The search takes the hold before its broadcast: during an update neither
// the broadcast nor a serial probe goes out, and the search button stays as
// it was. Once the update has ended the same click searches.
TEST_F(LinkHold, TheSearchSendsNoBroadcastWhileAnUpdateHoldsTheLink) {
    use_tcp();
    fake::FakeControllerHost answering;  // where the broadcast goes
    const quint16 udp = answering.start_udp(0);
    ASSERT_NE(udp, 0);
    link->adapters = [] {
        return std::optional<QList<ledlink::adapter_entry>>({{6, QStringLiteral("127.0.0.1"), QStringLiteral("255.0.0.0")}});
    };
    TForm14 search;
    search.set_card(&card);
    search.set_link(link.get());
    search.set_listen_address(QHostAddress::LocalHost, 0);
    search.set_request_target(QHostAddress::LocalHost, udp);
    search.show();
    auto* button = testsupport::control<QPushButton>(&search, "btn_search");
    QStringList said;
    bool tried = false;
    link->pause_taken = [&](int) {
        if (tried) return;
        tried = true;
        asker.boxes.clear();
        button->click();
        said = asker.boxes;
    };
    EXPECT_EQ(update(update_kind::flash, program_path, 0x21), download_result::done);
    link->pause_taken = nullptr;
    EXPECT_TRUE(tried);
    EXPECT_EQ(said, QStringList{"正在通信中,请稍候..."});
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(answering.fake().events().isEmpty());

    ASSERT_TRUE(transfer_ends([&] { button->click(); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answering.fake().events().isEmpty(); }, 30000));
    EXPECT_EQ(answering.fake().events(), QStringList{"search 127.0.0.1"});
}

// Once a transfer has ended, the link is free again: the same commands go out.
TEST_F(LinkHold, TheLinkIsFreeAgainAfterTheTransfer) {
    use_tcp();
    ASSERT_EQ(update(update_kind::flash, program_path, 0x21), download_result::done);
    EXPECT_FALSE(link_in_use(*link));
    asker.boxes.clear();
    send_play_control(*link, play_pause);
    EXPECT_TRUE(asker.boxes.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return host.fake().frame_log().contains(QStringLiteral("tcp 2 cmd a2000000 03")); }, 30000));
}

}  // namespace
