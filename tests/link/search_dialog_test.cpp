// The search dialog against the fake controller: a search over loopback UDP
// and a pseudo-terminal, what selecting and closing leave in the record,
// adopting a controller, the network button, the serial number and the pop-up.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "controls.h"
#include "fake_identity.h"
#include "link/dialogs/net_setting.h"
#include "link/dialogs/search.h"
#include "link/search_record.h"
#include "fitted_programs.h"
#include "link_fixture.h"
#include "platform/apppaths.h"
#include "screen_ui_doubles.h"
#include "test_support.h"

using namespace discovery;
using namespace linktest;
using testsupport::control;

namespace {

// Wires a TForm14 to the fixture's card and link, listening on a free loopback UDP port with a
// type table that knows only id 161 and short timings. The card starts on serial COM1 with a
// network address, 9600 baud and the name "hall", the values that selecting rows changes and
// closing must restore.
class SearchDialog : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        link->adapters = [] {
            return std::optional<QList<ledlink::adapter_entry>>(
                {{6, QStringLiteral("127.0.0.1"), QStringLiteral("255.0.0.0")}});
        };
        ports.clear();
        dialog = std::make_unique<TForm14>();
        dialog->set_card(&card);
        dialog->set_link(link.get());
        // Port 0 lets the system choose; tests read the chosen port back from listening_port().
        dialog->set_listen_address(QHostAddress::LocalHost, 0);
        discovery_setup setup;
        setup.types = [](int id) { return id == 161 ? QStringLiteral("KT-R5") : QString(); };
        setup.timing = {5, 5, 10, 20, 2, 10};
        dialog->set_discovery_setup(setup);
        card.Screen_Mode = 0;
        card.Screen_Net_Mode = 0;
        card.Screen_Com = QStringLiteral("COM1");
        card.Screen_IP = QStringLiteral("192.168.1.9");
        card.Screen_ComB = QStringLiteral("9600");
        card.controller_name = QStringLiteral("hall");
    }
    void TearDown() override {
        // The dialog goes first, while the card and link it points at still exist.
        dialog.reset();
        destroy_media_edt();
        LinkTest::TearDown();
    }
    // Adds a row directly from a fake identity, without running a search.
    void add(const fake::identity_fields& f, row_tag tag, const QString& where) {
        dialog->add_search_row(make_row(read_identity(fake::identity_datagram(f), 0, 64), tag, QStringLiteral("KT-R5"),
                                        where, built_in_texts()));
    }
    // Making a row current is what makes the dialog copy that row's link into the card.
    void select(int row) { tree()->setCurrentItem(tree()->topLevelItem(row)); }
    QTreeWidget* tree() { return control<QTreeWidget>(dialog.get(), "lv1"); }
    QPushButton* button(const char* name) { return control<QPushButton>(dialog.get(), name); }

    std::unique_ptr<TForm14> dialog;
};

TEST_F(SearchDialog, SearchFindsBothChannelsAndClosingUndoesTheSelection) {
    use_serial();
    // The fake's UDP socket on any free port; the dialog sends its search request there.
    const quint16 fake_port = host.start_udp(0);
    ASSERT_NE(fake_port, 0);
    dialog->set_request_target(QHostAddress::LocalHost, fake_port);
    fake::identity_fields serial_f;
    serial_f.name = "by cable";
    host.fake().set_serial_reply(fake::identity_frame(serial_f));

    dialog->show();
    ASSERT_TRUE(dialog->listening());
    EXPECT_EQ(dialog->pc_address(), QStringLiteral("127.0.0.1"));
    fake::identity_fields net_f;
    net_f.name = "on the net";
    // The fake answers the search at the dialog's own listening port.
    host.fake().set_search_replies({fake::identity_datagram(net_f)}, dialog->listening_port());

    // Waits for the link transfer that the search button starts.
    ASSERT_TRUE(transfer_ends([&] { button("btn_search")->click(); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->rows().size() == 2; }, 30000));
    // The two channels run side by side: the serial probe may reach the
    // fake first.
    const QStringList searches = host.fake().events().filter(QRegularExpression(QStringLiteral("^search ")));
    // Exactly one network search reached the fake, and it came from 127.0.0.1.
    EXPECT_EQ(searches, QStringList{QStringLiteral("search 127.0.0.1")});
    EXPECT_TRUE(button("btn_search")->isEnabled());
    // Search is usable again once it ends; adopting waits for a selected row.
    EXPECT_FALSE(button("btn_setting")->isEnabled());

    // Rows come in whichever order the channels answered, so the network row is found by its tag.
    const int net = dialog->rows()[0].tag == network_row ? 0 : 1;
    EXPECT_EQ(dialog->rows()[net].caption, QStringLiteral("on the net"));
    EXPECT_EQ(dialog->rows()[1 - net].caption, QStringLiteral("by cable"));
    EXPECT_EQ(dialog->rows()[1 - net].column(3), QStringLiteral("COM7"));

    // Kept so the restore on closing can be checked.
    const control_card_struct before = card;
    // Selecting the network row switches the card to network mode at the answering address; the
    // baud rate stays 9600.
    select(net);
    EXPECT_TRUE(button("btn_setting")->isEnabled());
    EXPECT_EQ(card.Screen_Mode, 1);
    EXPECT_EQ(card.Screen_Net_Mode, 1);
    EXPECT_EQ(card.Screen_IP, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(card.Screen_ComB, QStringLiteral("9600"));
    // Selecting the serial row switches back to serial mode on the row's port.
    select(1 - net);
    EXPECT_EQ(card.Screen_Mode, 0);
    EXPECT_EQ(card.Screen_Com, QStringLiteral("COM7"));
    // A late answer adds a row and leaves the selection and the link alone.
    dialog->idpsrvr1UDPRead(fake::identity_datagram(net_f), QStringLiteral("127.0.0.2"));
    EXPECT_EQ(dialog->rows().size(), 3);
    EXPECT_EQ(tree()->currentItem(), tree()->topLevelItem(1 - net));
    EXPECT_EQ(card.Screen_Mode, 0);
    EXPECT_EQ(card.Screen_Com, QStringLiteral("COM7"));

    // Closing without adopting stops listening and puts the link fields back as they were before
    // any selection.
    dialog->reject();
    EXPECT_FALSE(dialog->listening());
    EXPECT_EQ(card.Screen_Mode, before.Screen_Mode);
    EXPECT_EQ(card.Screen_Net_Mode, before.Screen_Net_Mode);
    EXPECT_EQ(card.Screen_IP, before.Screen_IP);
    EXPECT_EQ(card.Screen_Com, before.Screen_Com);
}

// The list takes its own font as the dialog is first shown, not when the
// dialog is made (hidden) at start.
TEST_F(SearchDialog, TheListTakesItsFontAsTheDialogIsFirstShown) {
    // Before the first show the list does not yet have its 12-pixel font.
    EXPECT_NE(tree()->font().pixelSize(), 12);
    dialog->show();
    EXPECT_EQ(tree()->font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(tree()->font().pixelSize(), 12);
}

TEST_F(SearchDialog, AdoptingChecksTheSizeAndStoresTheReportedValues) {
    const struct {
        int width, height;
        bool adopted;
    } cases[] = {{4096, 512, true}, {4097, 512, false}, {4096, 513, false}, {0, 32, false}, {8, 8, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        // Reset each round, so a refused case can be seen to leave the size alone.
        card.Screen_Width = 64;
        card.Screen_Height = 16;
        notifier.boxes.clear();
        // Shown again each round, because an adopted row closes the dialog.
        dialog->show();
        fake::identity_fields f;
        f.width = std::uint16_t(c.width);
        f.height = std::uint16_t(c.height);
        f.colour = 2;
        f.oe = 1;
        f.da = 0;
        add(f, network_row, QStringLiteral("10.1.2.3"));
        // The dialog is reused and rows build up, so the row just added is the last one.
        select(int(dialog->rows().size()) - 1);
        // The card as selecting left it, before the attempt to adopt.
        const control_card_struct selected = card;
        button("btn_setting")->click();
        // A refused size shows one box naming it, leaves the card as selected and keeps the dialog
        // open; it is closed before the next case.
        if (!c.adopted) {
            ASSERT_EQ(notifier.boxes.size(), 1);
            EXPECT_EQ(notifier.boxes[0],
                      QStringLiteral("显示屏尺寸错误[ %1 * %2 ],设置失败!").arg(c.width).arg(c.height));
            EXPECT_EQ(card.Screen_Width, selected.Screen_Width);
            EXPECT_EQ(card.Screen_Type, selected.Screen_Type);
            EXPECT_TRUE(dialog->isVisible());
            dialog->reject();
            continue;
        }
        // An adopted row closes the dialog with no box and writes the size, type, 57600 baud, the
        // row's address in both Screen_Com and Screen_IP, and the colour, OE and DA the controller
        // reported, keeping the controller name.
        EXPECT_TRUE(notifier.boxes.isEmpty());
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(card.Screen_Width, c.width);
        EXPECT_EQ(card.Screen_Height, c.height);
        EXPECT_EQ(card.Screen_Control, QStringLiteral("KT-R5"));
        EXPECT_EQ(card.Screen_ComB, QStringLiteral("57600"));
        EXPECT_EQ(card.Screen_Com, QStringLiteral("10.1.2.3"));
        EXPECT_EQ(card.Screen_IP, QStringLiteral("10.1.2.3"));
        EXPECT_EQ(card.com_port_number, 0);
        EXPECT_EQ(card.Screen_Color, 2);  // what the controller said, not a default
        EXPECT_EQ(card.Screen_Oe, 1);
        EXPECT_EQ(card.Screen_Da, 0);
        EXPECT_EQ(card.Screen_Type, QStringLiteral("fake P10"));
        EXPECT_EQ(card.Screen_Mode, 1);
        EXPECT_EQ(card.controller_name, QStringLiteral("hall"));
    }
}

TEST_F(SearchDialog, AdoptingRefreshesTheWorkspaceWithTheNewScreen) {
    QTemporaryDir dir;
    plat::setProgramFolder(dir.path() + QLatin1Char('/'));
    // A "KT-R5" section in led.ctl, so adopting a KT-R5 row has a mask for the region commands.
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("led.ctl"), "[KT-R5]\r\nt=0x1E\r\n"));
    RecordingScreenPage page;
    RecordingCommands commands;
    RecordingCanvas canvas;
    RecordingTree tree_sink;
    tree_sink.count = 3;
    tree_sink.selected = 1;  // a region of the second program is selected
    // Called on adopting, to reach the windows the new screen must refresh.
    dialog->workspace = [&] {
        screen_ui_targets t;
        t.attributes = &page;
        t.commands = &commands;
        t.canvas = &canvas;
        t.tree = &tree_sink;
        return t;
    };
    dialog->show();
    fake::identity_fields f;
    f.width = 320;
    f.height = 64;
    f.colour = 1;
    add(f, serial_row, QStringLiteral("COM7"));
    select(0);
    button("btn_setting")->click();

    // The summary gets the type, the size with the colour name, the serial link row and an empty
    // fourth row.
    EXPECT_EQ(page.rows, (QStringList{"KT-R5", "320*64 , 双色", "COM7 , Baud rate 57600", ""}));
    EXPECT_EQ(page.colours, (QStringList{"红", "绿", "黄"}));
    EXPECT_TRUE(commands.disabled.contains(QStringLiteral("btn_timer")));
    EXPECT_TRUE(commands.enabled.contains(QStringLiteral("btn_dial")));
    // The canvas takes the new size before the panel resize.
    EXPECT_EQ(canvas.calls, (QStringList{"resize 320x64", "sbx_panelResize"}));
    EXPECT_EQ(tree_sink.selections, (QList<int>{2, 0, 1}));  // ends on the program that was selected
    plat::setProgramFolder(QString());
}

// Adopting fits every program of the current screen into the controller's
// smaller screen itself, each inside its own program border.
TEST_F(SearchDialog, AdoptingASmallerScreenFitsTheRegionsOfEveryProgram) {
    // Opens the workspace whose current screen is used below, 512 by 64.
    ensure_media_edt();
    screen_struct* screen = current_screen();
    screen->play_list->card.Screen_Width = 512;
    screen->play_list->card.Screen_Height = 64;
    const std::vector<window_struct*> regions = add_programs({
        {0, {154, 0, 358, 64}},
        {0, {20, 40, 100, 16}},
        {2, {154, 0, 358, 32}},
    });
    // Where each program's region must end up once fitted inside 128 by 32.
    const region_rect fitted[] = {{112, 0, 16, 32}, {20, 16, 100, 16}, {108, 0, 16, 28}};
    dialog->set_card(nullptr);  // the current screen's record
    dialog->show();
    add({}, network_row, QStringLiteral("10.1.2.3"));  // 128 x 32
    select(0);
    button("btn_setting")->click();
    ASSERT_FALSE(dialog->isVisible());
    EXPECT_EQ(screen->play_list->card.Screen_Width, 128);
    // Every program's region is checked, not only the selected one.
    for (size_t i = 0; i < regions.size(); ++i) EXPECT_EQ(rect_of(regions[i]), fitted[i]) << "program " << i + 1;
}

TEST_F(SearchDialog, SerialRowGivesItsPortNumberAndAForeignScanTypeIsRefused) {
    control_card_struct c;
    fake::identity_fields f;
    // Built and adopted without the dialog.
    search_row row = make_row(read_identity(fake::identity_datagram(f), 0, 32), serial_row, QStringLiteral("KT-R5"),
                              QStringLiteral("COM12"), built_in_texts());
    ASSERT_EQ(adopt_row(c, row).kind, adopt_result::adopted);
    // A serial row on "COM12" gives port number 12, keeps the port name in Screen_IP and sets
    // serial mode.
    EXPECT_EQ(c.com_port_number, 12);
    EXPECT_EQ(c.Screen_IP, QStringLiteral("COM12"));
    EXPECT_EQ(c.Screen_Mode, 0);

    // Scan types holding a parent path, a drive and a folder.
    for (const char* scan : {"../../zx/x", "C:\\zx\\x", "sub/x"}) {
        f.scan_type = scan;
        row = make_row(read_identity(fake::identity_datagram(f), 0, 32), serial_row, QString(), QStringLiteral("COM3"),
                       built_in_texts());
        control_card_struct d;
        d.Screen_Type = QStringLiteral("通用P10单红");
        // A refused scan type leaves the card's type and width as they were.
        EXPECT_EQ(adopt_row(d, row).kind, adopt_result::bad_scan_type) << scan;
        EXPECT_EQ(d.Screen_Type, QStringLiteral("通用P10单红"));
        EXPECT_EQ(d.Screen_Width, 0);
    }
}

TEST_F(SearchDialog, NetworkSettingsSurviveClosingWithoutAdopting) {
    TForm16 net;
    // The dialog opens this TForm16 instead of making its own.
    dialog->set_network_dialog([&net] { return &net; });
    dialog->show();
    add({}, network_row, QStringLiteral("10.1.2.3"));
    select(0);
    // Queued, so it runs once the click has opened the network dialog: it types a static address
    // and closes that dialog.
    QTimer::singleShot(0, [&] {
        control<QLineEdit>(&net, "edt_static_ip")->setText(QStringLiteral("10.1.2.50"));
        net.close();
    });
    button("btn_set_ip")->click();
    // The static address is written to the card when the network dialog closes.
    EXPECT_EQ(card.Screen_Stitic_IP, QStringLiteral("10.1.2.50"));
    dialog->reject();
    // Closing the search dialog keeps the static address even though it reverts the row's
    // selection.
    EXPECT_EQ(card.Screen_Stitic_IP, QStringLiteral("10.1.2.50"));
    EXPECT_EQ(card.Screen_Mode, 0);  // the selection is undone all the same
    EXPECT_EQ(card.Screen_IP, QStringLiteral("192.168.1.9"));
}

TEST_F(SearchDialog, SerialNumberGoesToTheClipboard) {
    dialog->show();
    add({}, network_row, QStringLiteral("10.1.2.3"));
    // Disabled until a row is selected.
    EXPECT_FALSE(button("btn_copy_sn")->isEnabled());
    select(0);
    button("btn_copy_sn")->click();
    // The serial number the fake identity reports by default.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Q9-1ABCD12345678"));
    EXPECT_EQ(notifier.boxes, QStringList{QStringLiteral("已复制序列号至剪贴板")});
    dialog->reject();
}

TEST_F(SearchDialog, PopupCopiesTheSettingsEntriesAndOpensTheProgramDialogForTheRowsType) {
    QTemporaryDir dir;
    plat::setProgramFolder(dir.path() + QLatin1Char('/'));
    // Maps "KT-R5" to code 12 in the "ID" section, in both directions.
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("led.ctl"), "[ID]\r\n12=KT-R5\r\nKT-R5=12\r\n"));
    QMenu settings;
    QList<QAction*> entries;
    // Entries named "-" become separators, as in the main window's settings menu.
    for (const char* name :
         {"设置屏参&", "查找显示屏&", "-", "亮度调整&", "校正时间&", "-", "定时开关屏&", "控制器程序维护&"}) {
        QAction* a = QString::fromUtf8(name) == QLatin1String("-") ? settings.addSeparator()
                                                                   : settings.addAction(QString::fromUtf8(name));
        entries << a;
    }
    int main_window_program = 0;
    // Counts uses of the main window's own program command, which the popup must not call.
    QObject::connect(entries.last(), &QAction::triggered, [&] { ++main_window_program; });
    dialog->FormCreate(entries);
    int opened_for = -1;
    dialog->set_controller_program_opener([&](int code) { opened_for = code; });

    const QList<QAction*> popup = dialog->popup_menu()->actions();
    // Six entries: the dialog's own adopt command, then the main window's actions from its fourth
    // entry on, with its separator.
    ASSERT_EQ(popup.size(), 6);
    EXPECT_EQ(popup[0]->text(), QStringLiteral("设为当前屏参&"));
    EXPECT_EQ(popup[1], entries[3]);  // the main window's own command
    EXPECT_TRUE(popup[3]->isSeparator());
    // The last entry has the main window's text but is the dialog's own action.
    EXPECT_EQ(popup[5]->text(), QStringLiteral("控制器程序维护&"));

    dialog->show();
    // With no row selected the opener is not called.
    popup[5]->trigger();  // no row selected
    EXPECT_EQ(opened_for, -1);
    add({}, network_row, QStringLiteral("10.1.2.3"));
    select(0);
    popup[5]->trigger();
    // The selected row's type "KT-R5" is turned into code 12 through led.ctl.
    EXPECT_EQ(opened_for, 12);
    EXPECT_EQ(main_window_program, 0);
    dialog->reject();
    plat::setProgramFolder(QString());
}

TEST_F(SearchDialog, RowsAreCapped) {
    dialog->show();
    // Five more answers than the cap, all from one address.
    for (int i = 0; i < max_rows + 5; ++i)
        dialog->idpsrvr1UDPRead(fake::identity_datagram({}), QStringLiteral("10.0.0.1"));
    // Both the row list and the tree stop at max_rows.
    EXPECT_EQ(dialog->rows().size(), max_rows);
    EXPECT_EQ(tree()->topLevelItemCount(), max_rows);
    dialog->reject();
}

}  // namespace
