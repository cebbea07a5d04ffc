// The screen-parameter dialog: what it shows for a screen, what the
// operator's changes write, what closing refreshes, its buttons and its lock.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <sys/inotify.h>
#include <unistd.h>

#include "link/dialogs/led_setting.h"
#include "link/screen_params.h"
#include "link/screen_setup.h"
#include "fitted_programs.h"
#include "link_fixture.h"
#include "platform/apppaths.h"
#include "platform/keystate.h"
#include "screen_ui_doubles.h"
#include "test_support.h"

using namespace linktest;

namespace {

const char kLedCtl[] = "[TYPE]\nc=3\n0=Big\n1=Small\n2=Plain\ndefault=Big\n"
                       "[Big]\nc=3\nS1=1024\nS2=512\nD1=512\nD2=256\nT1=512\nT2=256\nw=3\nprg=12\np=8\nt=254\n"
                       "[Small]\nc=1\nS1=512\nS2=256\nw=10\nprg=4\np=2\nt=0x1E\n"
                       "[Plain]\nw=1\n";

// Answers the input box with a code and counts the questions.
class CodeNotifier : public RecordingNotifier {
public:
    QString code;
    int asked = 0;
    bool input_box(const QString&, const QString&, QString* value) override {
        ++asked;
        *value = code;
        return true;
    }
};

class ScreenDialog : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        services().notifier = &codes;
        ASSERT_TRUE(dir.isValid());
        plat::setProgramFolder(dir.path());
        ASSERT_TRUE(testsupport::writeFile(plat::programFile("led.ctl"), kLedCtl));
        QDir().mkpath(plat::programFile("zx"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(LED_SOURCE_DIR "/data/zx/通用P10单红.zx"),
                                plat::programFile(QStringLiteral("zx/通用P10单红.zx"))));
        ensure_media_edt();
        card().Screen_Com = QStringLiteral("COM7");
        ports = {{QStringLiteral("COM7"), QStringLiteral("/dev/null-com7")}};
        link->card = [] { return &current_screen()->play_list->card; };
        form = std::make_unique<TForm10>();
        form->set_link(link.get());
        form->workspace = [this] { return screen_ui_targets{&page, &editor, &commands, &canvas, &tree}; };
        form->serial_ports = [this] { return ports; };
        form->ethernet_adapters = [] { return QStringList({"eth0"}); };
    }
    void TearDown() override {
        form.reset();
        plat::set_left_ctrl_provider({});
        destroy_media_edt();
        plat::setProgramFolder(QString());
        LinkTest::TearDown();
    }

    control_card_struct& card() { return current_screen()->play_list->card; }
    template <typename T = QWidget> T* get(const char* name) { return form->findChild<T*>(QString::fromLatin1(name)); }
    void open() {
        form->rebuild_request = 85;
        form->show();
    }
    // The operator picks an item.
    void choose(const char* box, const QString& text) {
        QComboBox* b = get<QComboBox>(box);
        const int i = b->findText(text);
        ASSERT_GE(i, 0) << box << " " << text.toStdString();
        b->setCurrentIndex(i);
        emit b->activated(i);
    }
    // The operator types into a size edit and leaves it.
    void type_size(const char* spin, const char* text) {
        auto* s = get<QSpinBox>(spin);
        auto* edit = s->findChild<QLineEdit*>();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(text));
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(s, &out);
    }
    QStringList items(const char* box) {
        QStringList out;
        for (int i = 0; i < get<QComboBox>(box)->count(); ++i) out << get<QComboBox>(box)->itemText(i);
        return out;
    }

    CodeNotifier codes;
    QTemporaryDir dir;
    RecordingScreenPage page;
    RecordingEditor editor;
    RecordingCommands commands;
    RecordingCanvas canvas;
    RecordingTree tree;
    std::unique_ptr<TForm10> form;
};

TEST_F(ScreenDialog, ShowsTheScreenAndRereadsItsType) {
    current_screen()->max_programs = 20;
    open();
    EXPECT_EQ(get<QTreeWidget>("tv_screen")->topLevelItemCount(), 1);
    EXPECT_EQ(get<QComboBox>("cbb_control")->currentText(), "Big");
    EXPECT_EQ(items("cbb_color"), QStringList({"单色", "双色", "三基色"}));
    EXPECT_EQ(get<QComboBox>("cbb_color")->currentIndex(), 2);
    EXPECT_EQ(get<QComboBox>("cbb_no")->currentText(), "COM7");
    EXPECT_EQ(current_screen()->max_programs, 12);
    EXPECT_EQ(current_screen()->max_regions, 8);
    // Three colours at height 32 allow 256: the up-down shows it, the record
    // keeps its 512 until the width is edited.
    EXPECT_EQ(get<QSpinBox>("ud_height")->maximum(), 32);
    EXPECT_EQ(get<QSpinBox>("ud_width")->value(), 256);
    EXPECT_EQ(card().Screen_Width, 512);
    EXPECT_EQ(get<QTextEdit>("redt_info")->toPlainText().split('\n').mid(0, 6),
              QStringList({"Big", "1.带载面积", "  单色", "  1024*16", "  512*32", "  双色"}));
    EXPECT_TRUE(get<QTextEdit>("redt_info")->toPlainText().contains("  串口/网络/\n3.支持窗口数 8"));
    EXPECT_EQ(form->size_edited, 0);
    EXPECT_EQ(form->loading_flag, 0);
    // No network dialog was given: its button does nothing and is off.
    EXPECT_FALSE(get("btn_net_setting")->isEnabled());
}

TEST_F(ScreenDialog, TypeChangeLowersLimitsAndSizesFollowTheSteps) {
    open();
    choose("cbb_control", "Small");
    EXPECT_EQ(card().Screen_Control, "Small");
    EXPECT_EQ(current_screen()->max_programs, 4);
    EXPECT_EQ(current_screen()->max_regions, 2);
    EXPECT_EQ(card().Screen_Color, 0);  // the type has one colour mode
    EXPECT_EQ(items("cbb_mode"), QStringList({"网络", "USB"}));
    EXPECT_EQ(card().Screen_Mode, 1);

    get<QSpinBox>("ud_height")->setValue(24);
    EXPECT_EQ(get<QSpinBox>("ud_width")->maximum(), 256);
    EXPECT_EQ(card().Screen_Height, 24);
    type_size("ud_width", "100");
    EXPECT_EQ(get<QSpinBox>("ud_width")->value(), 96);
    EXPECT_EQ(card().Screen_Width, 96);
    get<QSpinBox>("ud_height")->setValue(16);
    EXPECT_EQ(get<QSpinBox>("ud_width")->maximum(), 512);
}

// The operator types into the box that has the focus, key by key, and ends
// with Enter or Tab: the text stands as typed until then, and the size rules
// (maximum, minimum, multiples of 8) apply to the whole number.
TEST_F(ScreenDialog, TypedSizesCountWhenTheyAreComplete) {
    const struct {
        const char* box;
        const char* typed;
        Qt::Key end;
        int width, height;  // the record afterwards
    } cases[] = {
        {"ud_height", "16", Qt::Key_Tab, 256, 16},
        {"ud_width", "384", Qt::Key_Return, 384, 16},
        {"ud_width", "100", Qt::Key_Tab, 96, 16},
        {"ud_width", "3", Qt::Key_Tab, 8, 16},          // below the minimum: the minimum
        {"ud_width", "1024", Qt::Key_Return, 512, 16},  // above the maximum: the maximum
        {"ud_height", "24", Qt::Key_Return, 256, 24},   // 24 high allows 256 wide: the width follows
        {"ud_width", "384", Qt::Key_Tab, 256, 24},
        {"ud_height", "99", Qt::Key_Tab, 256, 32},
    };
    open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    for (const auto& c : cases) {
        auto* box = get<QSpinBox>(c.box);
        box->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), box) << c.box;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(c.typed));
        EXPECT_EQ(box->findChild<QLineEdit*>()->text(), QString::fromLatin1(c.typed)) << c.typed;
        QTest::keyClick(QApplication::focusWidget(), c.end);
        EXPECT_EQ(card().Screen_Width, c.width) << c.box << " " << c.typed;
        EXPECT_EQ(card().Screen_Height, c.height) << c.box << " " << c.typed;
        EXPECT_EQ(get<QSpinBox>("ud_width")->value(), c.width) << c.typed;
    }
    // Enter ends the typing only: no button took it.
    EXPECT_TRUE(status.texts.isEmpty());
    EXPECT_TRUE(codes.boxes.isEmpty());
    EXPECT_TRUE(form->isVisible());
    // A size still being typed when the dialog closes counts.
    auto* width = get<QSpinBox>("ud_width");
    width->setFocus();
    QTest::keyClick(width, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(width, "64");
    form->close();
    EXPECT_EQ(card().Screen_Width, 64);
}

TEST_F(ScreenDialog, ShowingKeepsTheLinkModeTheTypeLacks) {
    card().Screen_Control = QStringLiteral("Small");
    card().Screen_Mode = 0;
    open();
    EXPECT_EQ(get<QComboBox>("cbb_mode")->currentText(), "网络");
    EXPECT_EQ(card().Screen_Mode, 0);
    choose("cbb_mode", "USB");
    EXPECT_EQ(card().Screen_Mode, 3);
    EXPECT_FALSE(get("grp_com_set")->isVisible());
    EXPECT_FALSE(get("grp_net_set")->isVisible());
    EXPECT_FALSE(get("sbtn_send")->isEnabled());
    EXPECT_FALSE(get("sbtn_setting")->isEnabled());
    EXPECT_EQ(get<QPushButton>("sbtn_close")->text(), "保存");
    choose("cbb_mode", "网络");
    EXPECT_TRUE(get("grp_net_set")->isVisible());
    EXPECT_TRUE(get("sbtn_send")->isEnabled());
    // Closing in USB mode leaves the summary's link row as it was.
    choose("cbb_mode", "USB");
    page.rows[2] = QStringLiteral("kept");
    form->close();
    EXPECT_EQ(page.rows.mid(0, 3), QStringList({"Small", "256*32 , 单色", "kept"}));
}

TEST_F(ScreenDialog, LinkSettingsTakeOnlyListedPortsAndTheOperatorsEdits) {
    ports << serial_port_entry{QStringLiteral("COM12"), QStringLiteral("/dev/null-com12")};
    open();
    choose("cbb_no", "COM12");
    EXPECT_EQ(card().Screen_Com, "COM12");
    EXPECT_EQ(card().com_port_number, 12);
    auto* no = get<QComboBox>("cbb_no");
    no->setEditText("/dev/sda");
    emit no->activated(no->currentIndex());
    EXPECT_EQ(card().Screen_Com, "COM12");
    EXPECT_EQ(no->count(), 2);
    choose("cbb_btl", "9600");
    EXPECT_EQ(card().Screen_ComB, "9600");
    const QString address = card().Screen_IP;
    choose("cbb_mode", "网络");
    QTest::keyClick(get("rg_net_mode_1"), Qt::Key_Space);
    EXPECT_EQ(card().Screen_Net_Mode, 1);
    EXPECT_EQ(card().Screen_IP, address);  // shown, not written
    QTest::keyClicks(get("edt_ip_a"), "9");
    EXPECT_EQ(card().Screen_IP, address + "9");
    QTest::keyClick(get("rg_net_mode_0"), Qt::Key_Space);
    EXPECT_EQ(card().Screen_Net_Mode, 0);
    EXPECT_TRUE(get("cbb_network")->isVisible());
    EXPECT_FALSE(get("edt_ip_a")->isVisible());
}

// A port the list lacks may be typed when it is a serial line (the fake
// controller's pseudo-terminal here); anything else is refused, saying why.
// Neither showing the screen's port nor judging a typed one opens it (an
// open raises DTR and RTS, which resets some boards): only sending does. The
// parameters then go to the typed port, and the next opening shows it.
TEST_F(ScreenDialog, ATypedTerminalIsTakenAsThePortAndTheParametersGoThere) {
    use_serial();
    ports = {{QStringLiteral("COM7"), QStringLiteral("/dev/null-com7")}};  // the pty is not listed
    card().Screen_Com = pty;
    const int opens = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(::inotify_add_watch(opens, QFile::encodeName(pty).constData(), IN_OPEN), 0);
    auto opened = [opens] {
        alignas(inotify_event) char buffer[4096];
        return ::read(opens, buffer, sizeof buffer) > 0;
    };
    open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    auto* no = get<QComboBox>("cbb_no");
    EXPECT_EQ(no->currentText(), pty);
    card().Screen_Com = QStringLiteral("COM7");
    form->close();
    open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    ASSERT_TRUE(testsupport::writeFile(dir.path() + "/plain.txt", "not a port"));
    const QString not_a_port = QStringLiteral("\n不是串口");
    const struct {
        QString typed;
        QString port;     // the record afterwards
        QString refusal;  // the box's text
    } cases[] = {
        {QStringLiteral("/dev/null"), QStringLiteral("COM7"), QStringLiteral("无法打开: /dev/null\n不是串口")},
        {dir.path() + "/plain.txt", QStringLiteral("COM7"), QStringLiteral("无法打开: ") + dir.path() + "/plain.txt" + not_a_port},
        {QStringLiteral("COM9"), QStringLiteral("COM7"), QStringLiteral("无法打开: COM9\n没有这个串口")},
        {pty, pty, QString()},
    };
    for (const auto& c : cases) {
        codes.boxes.clear();
        no->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), c.typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(card().Screen_Com, c.port) << c.typed.toStdString();
        EXPECT_EQ(no->currentText(), c.port) << c.typed.toStdString();
        EXPECT_EQ(codes.boxes, c.refusal.isEmpty() ? QStringList() : QStringList{c.refusal}) << c.typed.toStdString();
    }
    EXPECT_EQ(card().com_port_number, ledlink::port_number(pty));
    EXPECT_FALSE(opened());

    ASSERT_TRUE(transfer_ends([&] { get<QPushButton>("sbtn_send")->click(); }));
    ASSERT_TRUE(wait_events(2));
    EXPECT_TRUE(opened());
    EXPECT_TRUE(host.fake().events().first().startsWith("cmd 90090110 "));
    form->close();
    open();
    EXPECT_EQ(no->currentText(), pty);
    ::close(opens);
}

TEST_F(ScreenDialog, PolarityOnlyCloseRefreshesWithoutResizing) {
    tree.count = 3;
    open();
    choose("cbb_oe", "高有效");
    EXPECT_EQ(card().Screen_Oe, 1);
    form->close();
    EXPECT_EQ(page.rows.mid(0, 3), QStringList({"Big", "256*32 , 三基色", "COM7 , 波特率 57600"}));
    EXPECT_EQ(page.repaints, 1);
    EXPECT_EQ(commands.enabled.size(), 12);
    EXPECT_EQ(page.colours.size(), 7);
    EXPECT_TRUE(canvas.calls.isEmpty());
    EXPECT_TRUE(tree.selections.isEmpty());
}

TEST_F(ScreenDialog, SizeChangeResizesTheCanvasAndWalksThePrograms) {
    tree.count = 3;
    tree.selected = 1;
    open();
    choose("cbb_control", "Small");
    get<QSpinBox>("ud_height")->setValue(16);
    form->close();
    EXPECT_EQ(canvas.calls, QStringList({"resize 256x16", "sbx_panelResize"}));
    EXPECT_EQ(tree.selections, QList<int>({2, 0, 1}));
    EXPECT_EQ(commands.disabled, QStringList({"N40", "btn_timer", "N38", "N39"}));
    EXPECT_EQ(page.colours, QStringList({"红"}));
    EXPECT_EQ(page.frame_db, 0);
}

// The dialog fits every program of the screen into a narrower size itself,
// each inside its own program border, whatever the canvas does.
TEST_F(ScreenDialog, ANarrowerScreenFitsTheRegionsOfEveryProgram) {
    card().Screen_Width = 512;
    card().Screen_Height = 32;
    const std::vector<window_struct*> regions = add_programs({
        {0, {154, 0, 358, 32}},
        {0, {0, 0, 100, 32}},
        {4, {154, 0, 358, 32}},
    });
    const region_rect fitted[] = {{112, 0, 16, 32}, {0, 0, 100, 32}, {104, 0, 16, 24}};
    open();
    type_size("ud_width", "128");
    form->close();
    EXPECT_EQ(card().Screen_Width, 128);
    EXPECT_EQ(canvas.calls, QStringList({"resize 128x32", "sbx_panelResize"}));
    for (size_t i = 0; i < regions.size(); ++i) EXPECT_EQ(rect_of(regions[i]), fitted[i]) << "program " << i + 1;
}

TEST_F(ScreenDialog, TypeWithoutColourModesKeepsAValidModeAndRefusesToSend) {
    use_tcp();
    open();
    choose("cbb_control", "Plain");
    EXPECT_EQ(get<QComboBox>("cbb_color")->count(), 0);
    EXPECT_EQ(card().Screen_Color, 0);
    EXPECT_FALSE(get("sbtn_send")->isEnabled());
    EXPECT_TRUE(get<QTextEdit>("redt_info")->toPlainText().contains(screensetup::no_colour_mode_text()));
    QSignalSpy transfers(link.get(), &link_context::transfer_finished);
    form->sbtn_sendClick();
    EXPECT_EQ(codes.boxes, QStringList({screensetup::no_colour_mode_text()}));
    // No transfer started: none holds the link, none ended.
    EXPECT_FALSE(link_in_use(*link));
    EXPECT_EQ(transfers.count(), 0);
}

TEST_F(ScreenDialog, ButtonsSendWhatTheControlsShow) {
    use_tcp();
    link->card = [] { return &current_screen()->play_list->card; };
    card().Screen_Mode = 1;
    card().Screen_Net_Mode = 1;
    card().Screen_IP = QStringLiteral("127.0.0.1");
    open();
    ASSERT_EQ(items("cbb_scan"), QStringList({"通用P10单红"}));
    choose("cbb_scan", "通用P10单红");
    EXPECT_EQ(card().Screen_Type, QStringLiteral("通用P10单红"));

    ASSERT_TRUE(transfer_ends([&] { get<QPushButton>("sbtn_send")->click(); }));
    const QByteArray block = screenparam::screen_param_block(QStringLiteral("显示屏1"), 256, 32, 2, 2, 2);
    ASSERT_TRUE(transfer_ends([&] { get<QPushButton>("sbtn_setting")->click(); }));
    ASSERT_TRUE(wait_events(6));
    const QStringList events = host.fake().events();
    EXPECT_EQ(events.mid(0, 2), QStringList({"cmd 90090110 " + QString::fromLatin1(block.toHex()), "cmd a2000000 01"}));
    EXPECT_TRUE(events[2].startsWith("cmd 90090100 "));
    EXPECT_EQ(events[5], "cmd a2000000 01");
    EXPECT_TRUE(get("sbtn_send")->isEnabled());
    EXPECT_TRUE(get("sbtn_setting")->isEnabled());
}

// A send keeps its own button off until it ends: switching 通信方式 while a
// frame waits for its answer (which redraws both buttons) does not turn it
// on again, and a click on it then would only say that the link is busy.
TEST_F(ScreenDialog, AButtonStaysOffWhileItsSendRunsWhateverTheLinkModeDoes) {
    use_tcp();
    hold_tcp_answers();
    card().Screen_Mode = 1;
    card().Screen_Net_Mode = 1;
    card().Screen_IP = QStringLiteral("127.0.0.1");
    open();
    choose("cbb_scan", "通用P10单红");
    for (const char* button : {"sbtn_setting", "sbtn_send"}) {
        SCOPED_TRACE(button);
        host.fake().reset();
        auto* sending = get<QPushButton>(button);
        auto* mode = get<QComboBox>("cbb_mode");
        ASSERT_EQ(mode->currentText(), "网络");
        QSignalSpy ended(link.get(), &link_context::transfer_finished);
        QTest::mouseClick(sending, Qt::LeftButton);
        EXPECT_FALSE(sending->isEnabled());
        ASSERT_TRUE(wait_events(1));  // its first frame waits for the answer
        mode->setFocus();
        for (Qt::Key key : {Qt::Key_Up, Qt::Key_Down}) {  // serial, and back to the network
            QTest::keyClick(mode, key);
            EXPECT_FALSE(sending->isEnabled()) << mode->currentText().toStdString();
        }
        EXPECT_EQ(mode->currentText(), "网络");
        EXPECT_EQ(card().Screen_Mode, 1);
        host.fake().set_tcp_reply(QByteArray(1, '\x03'));
        answer_tcp();
        ASSERT_TRUE(ended.count() > 0 || ended.wait(30000));
        EXPECT_TRUE(sending->isEnabled());
        EXPECT_TRUE(codes.boxes.endsWith(QStringLiteral("发送参数成功!"))) << codes.boxes.join('|').toStdString();
    }
}

TEST_F(ScreenDialog, AccessCodeOpensOrRefuses) {
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, form.get(), [this] {
        if (form->isVisible()) form->close();
    });
    closer.start(20);

    codes.code = "123";
    EXPECT_FALSE(form->open_locked(TForm10::opener::main_window));
    EXPECT_EQ(codes.boxes, QStringList({"密码错误!"}));
    codes.code = "726";
    EXPECT_TRUE(form->open_locked(TForm10::opener::usb_dialog));
    EXPECT_EQ(get<QTreeWidget>("tv_screen")->topLevelItemCount(), 1);
    EXPECT_EQ(form->rebuild_request, 0);

    // The left Ctrl key skips the question for the main window only.
    plat::set_left_ctrl_provider([] { return true; });
    codes.asked = 0;
    codes.code = "wrong";
    EXPECT_TRUE(form->open_locked(TForm10::opener::main_window));
    EXPECT_EQ(codes.asked, 0);
    EXPECT_FALSE(form->open_locked(TForm10::opener::usb_dialog));
    EXPECT_EQ(codes.asked, 1);

    // The codes are a setting.
    plat::set_left_ctrl_provider([] { return false; });
    ASSERT_TRUE(testsupport::writeFile(plat::programFile("config.cfg"), "[setting]\nscreen setting codes=9, 31\n"));
    codes.code = "472";
    EXPECT_FALSE(form->open_locked(TForm10::opener::main_window));
    codes.code = "31";
    EXPECT_TRUE(form->open_locked(TForm10::opener::main_window));
}

}  // namespace
