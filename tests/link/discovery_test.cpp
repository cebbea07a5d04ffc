// Finding controllers: the identity record read at its offsets, the request
// and its target, the serial probe against the fake controller on a
// pseudo-terminal, the UDP answers on loopback and the program read-back.
#include <QSerialPort>
#include <QTest>
#include <QUdpSocket>
#include <optional>

#include "fake_identity.h"
#include "link/discovery_channels.h"
#include "link_fixture.h"
#include "model/effects_colours.h"
#include "model_doubles.h"
#include "test_support.h"

using namespace discovery;
using namespace linktest;
using testsupport::hex;

namespace {

// A record written field by field at its offsets (not through the fake).
QByteArray hand_record(int size = 198) {
    // The record is zero-filled to the given size, 198 bytes by default, and then the fields are
    // written in at their offsets. Passing a smaller size builds a record that is too short.
    QByteArray r(size, '\0');
    // put turns a hex text into bytes and overwrites the record at the given offset, so the record
    // keeps its size.
    auto put = [&](int at, const char* bytes) {
        const QByteArray b = hex(bytes);
        r.replace(at, b.size(), b);
    };
    put(0, "55 AA 90 31");                           // lead-in, command, version "1"
    put(6, "A1 32 2E 61");                           // type id 161, version "2", ".", "a"
    put(10, "00 00 00 01 00 00 AB CD 12 34 56 78");  // serial number words
    r.replace(38, 40, QByteArray(40, 'N'));          // a 40-byte name
    put(118, "01 00 00 20 07 02 FF");                // 256 x 32, colour 7, OE 2, data 255
    r.replace(134, 9, "P10-16S\tx");                 // scan type with a tab
    return r;
}

// Only type id 161 has a name. Every other id gives an empty string, which the row code shows as
// an unknown type.
QString names_type(int id) { return id == 161 ? QStringLiteral("KT-R5") : QString(); }

TEST(DiscoveryRecord, NetworkRowReadsEveryColumnAtItsOffset) {
    // The width and height are read as two-byte big-endian values: 01 00 gives 256 and 00 20 gives
    // 32. The tab inside the scan type shows as a space in its column.
    const auto row = network_row_from(hand_record(), QStringLiteral("127.0.0.9"), names_type, built_in_texts());
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->caption, QString(40, QLatin1Char('N')));  // whole on a network row
    const QStringList want = {"KT-R5", "网络", "127.0.0.9", "256",     "32",           "单色",
                              "默认",  "默认", "P10-16S x", "1.2...a", "1ABCD12345678"};
    EXPECT_EQ(row->columns, want);
    EXPECT_EQ(row->tag, network_row);
    EXPECT_EQ(row->colour, 0);
    EXPECT_EQ(row->oe, 2);
    EXPECT_EQ(row->da, 2);

    // A 197-byte record gives no row at all, so a network record needs at least 198 bytes.
    EXPECT_FALSE(network_row_from(hand_record(197), QString(), names_type, built_in_texts()).has_value());
}

TEST(DiscoveryRecord, SerialRowCutsTheNameAndNamesUnknownTypes) {
    QByteArray r = hand_record();
    r[6] = char(99);  // an id led.ctl does not list
    // serial_name_limit cuts the 40-byte name to 32 characters.
    const controller_identity id = read_identity(r, 0, serial_name_limit);
    EXPECT_EQ(id.name, QString(32, QLatin1Char('N')));
    const search_row serial =
        make_row(id, serial_row, names_type(id.type_id), QStringLiteral("COM3"), built_in_texts());
    // An unknown type shows a different text on a serial row and on a network row, as the two
    // checks show.
    EXPECT_EQ(serial.column(1), QStringLiteral("未知"));
    EXPECT_EQ(serial.column(2), QStringLiteral("串口"));
    const search_row net = make_row(id, network_row, QString(), QStringLiteral("x"), built_in_texts());
    EXPECT_EQ(net.column(1), QStringLiteral("UNKNOW"));
}

TEST(DiscoveryRecord, ReportedBytesSelectTheColumnTexts) {
    // Colour, OE and data values inside 0..2 are kept. Values outside that range get a fixed value
    // instead: colour 7 becomes 0, OE 255 becomes 2 and data 3 becomes 2.
    const struct {
        int colour, oe, da;
        int want_colour, want_oe, want_da;
    } cases[] = {
        {0, 0, 0, 0, 0, 0},
        {1, 1, 1, 1, 1, 1},
        {2, 2, 2, 2, 2, 2},
        {7, 255, 3, 0, 2, 2},
    };
    for (const auto& c : cases) {
        QByteArray r = hand_record();
        r[122] = char(c.colour);
        r[123] = char(c.oe);
        r[124] = char(c.da);
        const auto row = network_row_from(r, QString(), names_type, built_in_texts());
        ASSERT_TRUE(row);
        EXPECT_EQ(row->colour, c.want_colour) << c.colour;
        EXPECT_EQ(row->oe, c.want_oe) << c.oe;
        EXPECT_EQ(row->da, c.want_da) << c.da;
        // Column 6 shows the colour text chosen by the resulting index, not by the raw byte.
        EXPECT_EQ(row->column(6), built_in_texts().colours[c.want_colour]);
    }
}

TEST(DiscoveryRequest, BytesAndTargetForAnAdapter) {
    const QList<ledlink::adapter_entry> adapters = {
        {0, QStringLiteral("127.0.0.1"), QStringLiteral("255.0.0.0")},  // loopback: not an adapter here
        {71, QStringLiteral("192.168.5.9"), QStringLiteral("255.255.255.0")},
        {6, QStringLiteral("0.0.0.0"), QStringLiteral("0.0.0.0")},  // Ethernet without an address
        {6, QStringLiteral("10.20.30.40"), QStringLiteral("255.255.255.0")},
    };
    const QString pc = discovery_address(adapters);
    EXPECT_EQ(pc, QStringLiteral("10.20.30.40"));
    // The request is compared against the whole expected byte sequence, which includes the PC
    // address text and trailing zero padding.
    EXPECT_EQ(make_discovery_request(pc),
              hex("73 65 61 72 63 68 2E 00  31 30 2E 32 30 2E 33 30 2E 34 30 00 00 00 00 00"));
    // The broadcast address is the PC address with its last part set to 255. An address with only
    // three parts gives an empty string.
    EXPECT_EQ(discovery_broadcast_text(pc), QStringLiteral("10.20.30.255"));
    EXPECT_EQ(discovery_broadcast_text(QStringLiteral("10.0.0.5")), QStringLiteral("10.0.0.255"));
    EXPECT_EQ(discovery_broadcast_text(QStringLiteral("10.0.5")), QString());
    // When a type-71 entry is the only one, it is used. An empty adapter list gives an empty
    // string.
    EXPECT_EQ(discovery_address({{71, QStringLiteral("192.168.5.9"), {}}}), QStringLiteral("192.168.5.9"));
    EXPECT_EQ(discovery_address({}), QString());
}

// The request to a loopback responder and its answers on the listener.
TEST(DiscoveryUdp, LoopbackResponderAnswersBecomeRows) {
    fake::FakeControllerHost host;
    discovery_listener listener;
    ASSERT_TRUE(listener.start(QHostAddress::LocalHost, 0));
    const quint16 fake_port = host.start_udp(0);
    ASSERT_NE(fake_port, 0);
    fake::identity_fields f;
    f.name = "hall";
    // The fake sends one 198-byte answer and one 197-byte answer to the listener's port.
    host.fake().set_search_replies({fake::identity_datagram(f, 198), fake::identity_datagram(f, 197)}, listener.port());

    QList<search_row> rows;
    int answers = 0;
    QObject::connect(&listener, &discovery_listener::datagram_received, [&](const QByteArray& d, const QString& from) {
        ++answers;
        if (auto row = network_row_from(d, from, names_type, built_in_texts())) rows << *row;
    });
    QUdpSocket client;
    // Sent to loopback, the request reports loopback as its destination.
    const QHostAddress sent =
        broadcast_discovery(client, QStringLiteral("10.20.30.40"), QHostAddress::LocalHost, fake_port);
    EXPECT_EQ(sent, QHostAddress(QHostAddress::LocalHost));
    // Both datagrams must arrive, but only the 198-byte one becomes a row, as the row count of 1
    // checks below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers == 2; }, 30000));  // the 197-byte answer too

    EXPECT_EQ(host.fake().events(), QStringList{QStringLiteral("search 10.20.30.40")});
    EXPECT_TRUE(host.fake().errors().isEmpty()) << host.fake().errors().join('\n').toStdString();
    ASSERT_EQ(rows.size(), 1);
    const QStringList want = {"KT-R5",  "网络",   "127.0.0.1", "128",     "32",           "双色",
                              "低有效", "正极性", "fake P10",  "1.2.3.4", "1ABCD12345678"};
    EXPECT_EQ(rows[0].caption, QStringLiteral("hall"));
    EXPECT_EQ(rows[0].columns, want);
}

// Keeps every status text and row the search reports, in the order they arrive.
struct recording_sink : discovery_sink {
    QStringList statuses;
    QList<search_row> rows;
    void set_search_status(const QString& text) override { statuses << text; }
    void add_search_row(const search_row& row) override { rows << row; }
};

class SerialDiscovery : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        services().log = &log;
        use_serial();
        setup.types = names_type;
        // The short pauses and polls keep each serial probe fast against the fake on the
        // pseudo-terminal.
        setup.timing.query_pause_ms = 5;
        setup.timing.first_char_wait_ms = 5;
        setup.timing.poll_ms = 10;
    }
    // The serial search to its end.
    void discover() {
        // The flag lives in a shared_ptr captured by value, so the finish callback stays valid
        // even if it runs after discover has returned.
        auto ended = std::make_shared<bool>(false);
        serial_discover(link_hold(*link), sink, setup, [ended] { *ended = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return *ended; }, 30000));
    }
    // The read-back to its end: the bytes received.
    QByteArray read_back() {
        auto got = std::make_shared<std::optional<QByteArray>>();
        // The callback keeps only the first count bytes of the buffer. A negative count is raised
        // to 0, which gives an empty result.
        read_controller_info(*link, setup.timing,
                             [got](const QByteArray& b, int count) { *got = b.left(std::max(count, 0)); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return got->has_value(); }, 30000));
        return got->value_or(QByteArray());
    }
    int queries() {
        int n = 0;
        // Counts the identity queries the fake received, by comparing each raw frame with the
        // query's bytes.
        for (const fake::frame_record& f : host.fake().frames()) n += f.raw == hex("55 AA 90 09 00 00 00 01 00 00");
        return n;
    }
    RecordingLog log;
    recording_sink sink;
    discovery_setup setup;
};

TEST_F(SerialDiscovery, NoiseThenAFrameGivesARowAndItsStart) {
    fake::identity_fields f;
    f.name = QByteArray(40, 'M');
    // The false 55 AA at offset 2 is passed over. The logged start is 5, where the real frame
    // begins, and the 40-byte name is cut to a 32-character caption.
    host.fake().script_serial_replies({{{hex("00 13 55 AA 07") + fake::identity_frame(f)}, 0}});
    discover();
    ASSERT_EQ(sink.rows.size(), 1);
    EXPECT_EQ(sink.rows[0].caption, QString(32, QLatin1Char('M')));
    EXPECT_EQ(sink.rows[0].column(3), QStringLiteral("COM7"));
    EXPECT_EQ(sink.rows[0].tag, serial_row);
    EXPECT_EQ(log.texts(LOG_BLUE), QStringList{QStringLiteral("start: 5")});
    EXPECT_EQ(sink.statuses, QStringList{QStringLiteral("查找串口: COM7")});
    EXPECT_EQ(queries(), 1);
    // The search must release the port when it ends, so that it can be opened again.
    EXPECT_TRUE(port_opens_again());
}

TEST_F(SerialDiscovery, RepliesThatGiveNoRowOrNeedASecondQuery) {
    fake::identity_fields f;
    const QByteArray good = fake::identity_frame(f);
    QByteArray bad_check = good;
    bad_check[bad_check.size() - 1] = char(bad_check.back() ^ 0x01);
    fake::identity_fields short_f;
    // A data length of 185 makes the frame 192 bytes long, which ends before the record does.
    short_f.data_length = 185;  // a valid frame of 192 bytes: ends inside the record
    fake::identity_fields shorter_f;
    shorter_f.data_length = 100;
    const QByteArray split = good;
    const struct {
        const char* name;
        QList<fake::serial_reply> script;
        int rows;
        int queries;
    } cases[] = {
        {"a bad check asks again", {{{bad_check}, 0}, {{good}, 0}}, 1, 2},
        {"a frame of exactly 192 bytes",
         {{{fake::identity_frame(short_f)}, 0}, {{fake::identity_frame(short_f)}, 0}},
         0,
         2},
        {"a short frame followed by bytes",
         {{{fake::identity_frame(shorter_f) + QByteArray(200, 'x')}, 0}, {{}, 0}},
         0,
         2},
        {"a frame in four pieces",
         {{{split.left(50), split.mid(50, 50), split.mid(100, 50), split.mid(150)}, 15}},
         1,
         1},
        {"silence", {{{}, 0}, {{}, 0}}, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.fake().reset();
        host.fake().script_serial_replies(c.script);
        sink.rows.clear();
        discover();
        EXPECT_EQ(sink.rows.size(), c.rows);
        EXPECT_EQ(queries(), c.queries);
        if (c.rows) {
            EXPECT_EQ(sink.rows[0].column(10), QStringLiteral("1.2.3.4"));
        }
    }
}

// A 193-byte frame is enough for a row. The fields are read as far as the frame's data goes, so
// the scan type column holds only the 58 bytes it carries.
TEST_F(SerialDiscovery, AFrameOf193BytesIsListedWithTheFieldsItCarries) {
    // 186 data bytes end at offset 191: the scan type field (134..197) holds
    // 58 of its 64 bytes; the check byte at 192 and the bytes after the frame
    // are not part of it.
    QByteArray frame = hand_record(192);
    frame.replace(134, 58, QByteArray(58, 'S'));
    // Bytes 4..5 hold the data length as a big-endian value: 00 BA is 186.
    frame[4] = char(0x00);
    frame[5] = char(0xBA);
    std::uint8_t check = 0;
    // The check byte is the XOR of the data bytes 6 through 191.
    for (int i = 6; i < 192; ++i) check ^= std::uint8_t(frame[i]);
    frame.append(char(check));
    ASSERT_EQ(frame.size(), 193);
    // The 20 bytes after the frame are not read into any field.
    host.fake().script_serial_replies({{{frame + QByteArray(20, 'T')}, 0}});
    discover();
    ASSERT_EQ(sink.rows.size(), 1);
    EXPECT_EQ(sink.rows[0].caption, QString(32, QLatin1Char('N')));
    const QStringList want = {"KT-R5", "串口", "COM7",           "256",     "32",           "单色",
                              "默认",  "默认", QString(58, 'S'), "1.2...a", "1ABCD12345678"};
    EXPECT_EQ(sink.rows[0].columns, want);
    EXPECT_EQ(queries(), 1);
}

TEST_F(SerialDiscovery, PortThatCannotOpenIsReportedAndSkipped) {
    ports.prepend({QStringLiteral("COM10"), QStringLiteral("/nonexistent/port")});
    host.fake().set_serial_reply(fake::identity_frame({}));
    discover();
    // The search reports one status for COM7 and an open failure for COM10, and COM7 still gives
    // its row.
    EXPECT_EQ(sink.statuses, (QStringList{QStringLiteral("查找串口: COM7"), QStringLiteral("无法打开: COM10")}));
    EXPECT_EQ(sink.rows.size(), 1);
}

TEST(ProgramInfo, ReplyChecks) {
    const QByteArray frame = fake::program_info_frame("KT-R5", "V2.1", "2024-03-10 09:05");
    QByteArray bad = frame;
    bad[40] = char(bad[40] ^ 0x20);
    // These fields fill their full widths, with 11, 16 and 32 bytes, and must come back whole.
    QByteArray unbounded = fake::program_info_frame(QByteArray(11, 'T'), QByteArray(16, 'V'), QByteArray(32, 'D'));
    const struct {
        const char* name;
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"nothing", {}, {"len:0", "Read Error!"}},
        {"128 bytes", frame.left(128), {"len:128", "Read Error!"}},
        {"lead-in too late", QByteArray(10, 'x') + frame.left(130), {"Pos error!"}},
        {"check", bad, {"Check error!"}},
        {"whole",
         QByteArray(3, '\0') + frame,
         {"Controller type : KT-R5", "Ver : V2.1", "Date/Time : 2024-03-10 09:05"}},
        {"full fields",
         unbounded,
         {"Controller type : " + QString(11, 'T'), "Ver : " + QString(16, 'V'), "Date/Time : " + QString(32, 'D')}},
    };
    for (const auto& c : cases) {
        // The reply is copied into a zero-filled buffer of the receive size, and the real length
        // is passed as the count.
        QByteArray buffer(receive_buffer_size, '\0');
        buffer.replace(0, c.bytes.size(), c.bytes);
        EXPECT_EQ(program_info_lines(buffer, int(c.bytes.size())), c.lines) << c.name;
    }
}

TEST_F(SerialDiscovery, ProgramReadBackCollectsAReplyInPieces) {
    const QByteArray frame = fake::program_info_frame("KT-R5", "V2.1", "2024");
    // The reply comes in two pieces 30 ms apart, and the read-back joins them into the whole
    // frame.
    host.fake().script_serial_replies({{{frame.left(128), frame.mid(128)}, 30}});
    const QByteArray got = read_back();
    EXPECT_EQ(got, frame);
    EXPECT_EQ(program_info_lines(got, int(got.size())).first(), QStringLiteral("Controller type : KT-R5"));
    // The read-back query differs from the identity query counted by queries() only in byte 4.
    EXPECT_EQ(host.fake().frames().first().raw, hex("55 AA 90 09 05 00 00 01 00 00"));
    EXPECT_TRUE(port_opens_again());

    // On a network link nothing is written or read.
    use_tcp();
    // On a network link nothing is sent or read, so the result is empty and shows as a read error
    // of length 0.
    EXPECT_TRUE(read_back().isEmpty());
    EXPECT_EQ(program_info_lines(QByteArray(receive_buffer_size, '\0'), 0), (QStringList{"len:0", "Read Error!"}));
}

}  // namespace
