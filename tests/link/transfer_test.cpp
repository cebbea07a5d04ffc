// The sending dialog's transfer against the fake controller, over TCP and
// over a pseudo-terminal: bundles arrive byte-identical with the clear,
// delete, block and end frames in their order.
#include <QRandomGenerator>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>

#include "link/program_transfer.h"
#include "link_fixture.h"
#include "test_support.h"

using fake::ack_action;
using namespace linktest;

namespace {

// A seeded generator gives the same bytes on every run, so a failing comparison can be repeated;
// bounded(256) yields 0 to 255.
QByteArray bundle_bytes(int size, quint32 seed) {
    QByteArray b(size, '\0');
    QRandomGenerator gen(seed);
    for (char& c : b) c = char(gen.bounded(256));
    return b;
}

enum class transport { tcp, serial };

// Runs each test for both transports, with and without auto_clear.
class Transfer : public LinkTest, public ::testing::WithParamInterface<std::tuple<transport, bool>> {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        ASSERT_TRUE(work.isValid());
        if (std::get<0>(GetParam()) == transport::tcp)
            use_tcp();
        else
            use_serial();
        // The trailing slash matters: bundle_path appends directly, as RowTextAndBundlePath shows
        // with "/w/".
        options.work_folder = work.path() + QLatin1Char('/');
        options.auto_clear = std::get<1>(GetParam());
    }
    // Writes the bundle of row i (program i + 1).
    QByteArray put_bundle(int row, int size) {
        // The seed mixes row and size so that different rows never get the same bytes.
        const QByteArray b = bundle_bytes(size, quint32(row * 1000 + size));
        EXPECT_TRUE(testsupport::writeFile(bundle_path(options.work_folder, row), b));
        return b;
    }
    // The trailing space in the prefix keeps row 1 from matching events for rows 10 and above.
    QStringList block_events(int row) {
        QStringList out;
        for (const QString& e : host.fake().events())
            if (e.startsWith(QStringLiteral("block %1 ").arg(row))) out << e;
        return out;
    }
    transfer_result transfer(const QList<send_row>& rows, send_view& v) {
        return answer_of<transfer_result>([&](auto done) { run_program_transfer(*link, rows, options, v, done); });
    }
    bool wait_for(const QString& event) {
        return QTest::qWaitFor([&] { return host.fake().events().contains(event); }, 30000);
    }

    QTemporaryDir work;
    transfer_options options;
    RecordingView view;
};

TEST_P(Transfer, BundlesArriveByteIdentical) {
    // Sizes straddle the 512-byte block: one byte, one short, exactly one block, several blocks,
    // exactly the 131072-byte limit and one byte over it.
    const int sizes[] = {1, 511, 512, 1300, 131072, 131073};
    QList<send_row> rows;
    QList<QByteArray> sent;
    for (int i = 0; i < 6; ++i) {
        sent << put_bundle(i, sizes[i]);
        rows.append({send_row_text(QStringLiteral("Program-%1").arg(i + 1), sizes[i]), true});
    }
    // The transfer still counts as done even though the last row is refused for its size.
    EXPECT_EQ(transfer(rows, view), transfer_result::done);
    // The fake records events after the result arrives, so the test waits for the last sent row's
    // end.
    ASSERT_TRUE(wait_for(QStringLiteral("end 4")));

    QStringList want;
    // With auto_clear there is one clear before everything and no deletes; without it each row is
    // deleted before its blocks.
    if (options.auto_clear) want << QStringLiteral("clear");
    for (int i = 0; i < 5; ++i) {
        if (!options.auto_clear) want << QStringLiteral("delete %1").arg(i);
        want << QStringLiteral("end %1").arg(i);
    }
    EXPECT_EQ(host.fake().events_without_blocks(), want);
    EXPECT_TRUE(host.fake().errors().isEmpty()) << host.fake().errors().join('\n').toStdString();

    const QMap<int, QByteArray> got = host.fake().bundles();
    EXPECT_EQ(got.size(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(got.value(i) == sent[i]) << "row " << i;
    // The oversized row 5 never reaches the controller.
    EXPECT_FALSE(got.contains(5));

    // Block numbering: a short last block, or an empty one after full blocks.
    EXPECT_EQ(block_events(0), QStringList{"block 0 0 1"});
    EXPECT_EQ(block_events(1), QStringList{"block 1 0 511"});
    // 512 bytes fill block 0 exactly and are followed by an empty block 1.
    EXPECT_EQ(block_events(2), QStringList({"block 2 0 512", "block 2 1 0"}));
    // 1300 = 512 + 512 + 276.
    EXPECT_EQ(block_events(3), QStringList({"block 3 0 512", "block 3 1 512", "block 3 2 276"}));
    const QStringList big = block_events(4);
    // 131072 = 256 × 512, so blocks 0 to 255 are full and block 256 is the empty one, 257 in all.
    ASSERT_EQ(big.size(), 257);
    EXPECT_EQ(big[255], QStringLiteral("block 4 255 512"));
    EXPECT_EQ(big[256], QStringLiteral("block 4 256 0"));

    // The oversized bundle: one box, a red line, and the transfer went on.
    EXPECT_EQ(notifier.boxes, QStringList{"当前节目已超出节目最大空间(131072字节),请重新修改后发送!"});
    EXPECT_TRUE(view.log.contains(QStringLiteral("red: 因 %1 节目过大未能发送!").arg(rows[5].text)));
    EXPECT_EQ(view.log.first(), QStringLiteral("black: 准备发送 ") + rows[0].text);
    EXPECT_TRUE(view.log.contains(QStringLiteral("black: %1 发送成功!").arg(rows[4].text)));
    // Twelve lines in all, the red line for the oversized row among them.
    EXPECT_EQ(view.log.size(), 12);
    // One maximum is set for each row actually sent, equal to its size; the oversized row sets
    // none.
    EXPECT_EQ(view.maxima, QList<int>({1, 511, 512, 1300, 131072}));
    // The dialog is disabled for the transfer and enabled once at its end.
    EXPECT_EQ(view.enabled_history, QList<bool>({false, true}));
    EXPECT_EQ(status.texts.last(), QStringLiteral("发送成功!"));
}

INSTANTIATE_TEST_SUITE_P(Link, Transfer,
                         ::testing::Combine(::testing::Values(transport::tcp, transport::serial), ::testing::Bool()),
                         [](const auto& info) {
                             // Names the instances TcpClearing, TcpDeleting, SerialClearing and
                             // SerialDeleting.
                             return std::string(std::get<0>(info.param) == transport::tcp ? "Tcp" : "Serial") +
                                    (std::get<1>(info.param) ? "Clearing" : "Deleting");
                         });

// ---------------------------------------------------------------------------

class TransferDetails : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        ASSERT_TRUE(work.isValid());
        options.work_folder = work.path() + QLatin1Char('/');
    }
    QByteArray put_bundle(int row, int size) {
        const QByteArray b = bundle_bytes(size, quint32(row + 7));
        EXPECT_TRUE(testsupport::writeFile(bundle_path(options.work_folder, row), b));
        return b;
    }
    transfer_result transfer(const QList<send_row>& rows, send_view& v) {
        return answer_of<transfer_result>([&](auto done) { run_program_transfer(*link, rows, options, v, done); });
    }
    QTemporaryDir work;
    transfer_options options;
    RecordingView view;
};

TEST_F(TransferDetails, PercentagesOfA1300ByteBundle) {
    use_tcp();
    put_bundle(0, 1300);
    transfer({{"P", true}}, view);
    // Percentages are truncated after each block: 512/1300 gives 39, 1024/1300 gives 78, and the
    // last block gives 100.
    EXPECT_EQ(view.percents, QList<int>({39, 78, 100}));
    EXPECT_EQ(view.last_position, 1300);
}

TEST_F(TransferDetails, FourthRowSendsRowByte3AndTheFourthBundle) {
    use_tcp();
    // Row 3 is the only row ticked; row 0 has a bundle too, which must not be sent.
    const QByteArray b = put_bundle(3, 700);
    put_bundle(0, 10);
    const QList<send_row> rows = {{"a", false}, {"b", false}, {"c", false}, {"d", true}};
    EXPECT_EQ(transfer(rows, view), transfer_result::done);
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.fake().events().contains("end 3"); }, 30000));
    // 700 = 512 + 188, and nothing of row 0 appears.
    EXPECT_EQ(host.fake().events(), QStringList({"delete 3", "block 3 0 512", "block 3 1 188", "end 3"}));
    EXPECT_EQ(host.fake().bundles().value(3), b);
    // The first frame (the delete) and the last (the end) are compared byte for byte.
    EXPECT_EQ(host.fake().frames().first().raw, testsupport::hex("55 AA A1 03 00 00 00 01 00 00"));
    EXPECT_EQ(host.fake().frames().last().raw, testsupport::hex("55 AA A1 03 00 00 00 01 03 03"));
}

TEST_F(TransferDetails, NoRowTickedStillClears) {
    use_tcp();
    options.auto_clear = true;
    // With no row ticked, auto_clear still sends the clear, and nothing is logged because no row
    // is prepared.
    EXPECT_EQ(transfer({{"a", false}}, view), transfer_result::done);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.fake().events().isEmpty(); }, 30000));
    EXPECT_EQ(host.fake().events(), QStringList{"clear"});
    EXPECT_EQ(host.fake().frames().first().raw, testsupport::hex("55 AA A1 FF 00 00 00 01 00 00"));
    EXPECT_TRUE(view.log.isEmpty());
    EXPECT_EQ(status.texts.last(), QStringLiteral("发送成功!"));
}

// Row 0 is ticked but has no bundle file.
TEST_F(TransferDetails, MissingBundleIsLoggedAndSkipped) {
    use_tcp();
    const QByteArray b = put_bundle(1, 20);
    const QList<send_row> rows = {{"a", true}, {"b", true}};
    EXPECT_EQ(transfer(rows, view), transfer_result::done);
    // The missing file is logged in red under program number 1 (row 0), and the transfer goes on
    // to row b.
    EXPECT_EQ(view.log,
              QStringList({"black: 准备发送 a", "red: 节目 1 打开失败", "black: 准备发送 b", "black: b 发送成功!"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.fake().events().contains("end 1"); }, 30000));
    // Row 0 sends not even a delete, so the bundle is opened before anything goes out for its row.
    EXPECT_EQ(host.fake().events_without_blocks(), QStringList({"delete 1", "end 1"}));
    EXPECT_TRUE(notifier.boxes.isEmpty());
}

TEST_F(TransferDetails, AutoCloseOnlyAfterACompleteTransfer) {
    use_tcp();
    put_bundle(0, 5);
    options.auto_close = true;
    EXPECT_EQ(transfer({{"a", true}}, view), transfer_result::done);
    EXPECT_EQ(view.closes, 1);

    // The port is changed on the same link to make the second transfer fail at the open.
    link->tcp_port = 1;  // unreachable
    RecordingView failed;
    EXPECT_EQ(transfer({{"a", true}}, failed), transfer_result::link_failed);
    // auto_close acts only on a transfer that completed; a failed one leaves the dialog open and
    // re-enables it.
    EXPECT_EQ(failed.closes, 0);
    EXPECT_EQ(failed.enabled_history, QList<bool>({false, true}));
    EXPECT_EQ(notifier.boxes, QStringList{"通信错误,请检查串口连接!"});
}

TEST_F(TransferDetails, SerialFrameFailureStopsWithOneBox) {
    use_serial();
    put_bundle(0, 1300);
    put_bundle(1, 10);
    // Delete and the first block pass; block 1 is never answered.
    host.fake().script_acks({ack_action::accept_with(3), ack_action::accept_with(3)});
    host.fake().set_default_ack(ack_action::none());
    options.auto_close = true;
    const QList<send_row> rows = {{"a", true}, {"b", true}};
    EXPECT_EQ(transfer(rows, view), transfer_result::frame_failed);
    EXPECT_EQ(notifier.boxes, QStringList{"通信错误,请检查串口连接!"});
    // After the failure the serial port can be opened again, so the transport released it.
    EXPECT_TRUE(port_opens_again());
    // auto_close is set, yet a failed transfer does not close the dialog.
    EXPECT_EQ(view.closes, 0);
    EXPECT_EQ(view.log, QStringList{"black: 准备发送 a"});
    EXPECT_EQ(view.enabled_history, QList<bool>({false, true}));
    EXPECT_EQ(status.texts.last(), QStringLiteral("失败!"));
    // The fake records frames asynchronously, so the test waits until all four have arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.fake().events().size() >= 4; }, 30000));
    // Block 1 went twice (two attempts); nothing of row b.
    EXPECT_EQ(host.fake().events(), QStringList({"delete 0", "block 0 0 512", "block 0 1 512", "block 0 1 512"}));
}

TEST_F(TransferDetails, SerialOpenFailureShowsTheBox) {
    use_serial();
    card.Screen_Com = QStringLiteral("COM1");
    // The link fails at the open of COM1, before any row is read.
    EXPECT_EQ(transfer({{"a", true}}, view), transfer_result::link_failed);
    EXPECT_EQ(notifier.boxes, QStringList{"通信错误,请检查串口连接!"});
    // The status line names the port that could not be opened.
    EXPECT_EQ(status.texts.last(), QStringLiteral("无法打开: COM1"));
}

TEST_F(TransferDetails, RowTextAndBundlePath) {
    // The name is followed by three spaces and the size in bytes inside parentheses.
    EXPECT_EQ(send_row_text(QStringLiteral("Program-1"), 1300), QStringLiteral("Program-1   ( 1300 B )"));
    // Row 3 maps to prg4, one higher than the row, as both the folder and the file name.
    EXPECT_EQ(bundle_path(QStringLiteral("/w/"), 3), QStringLiteral("/w/prg4/prg4.prz"));
}

}  // namespace
