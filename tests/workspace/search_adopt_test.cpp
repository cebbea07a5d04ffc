// The search dialog in the running workspace against the fake controller on
// loopback: what the list shows selected is where the pop-up's commands go,
// also after the dialog was closed and shown again; adopting a controller
// with a smaller screen fits every program into it, down to the play files.
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "fake_controller.h"
#include "fake_identity.h"
#include "fixture.h"
#include "link/dialogs/device_list.h"
#include "link/dialogs/search.h"
#include "../link/link_fixture.h"
#include "link/search_record.h"
#include "wide_programs.h"
#include "workspace/program.h"
#include "workspace/window_table.h"

namespace {

constexpr int kWaitMs = 10000;

class SearchInWorkspace : public RunningWorkspaceTest {
protected:
    void SetUp() override {
        RunningWorkspaceTest::SetUp();
        pty_ = host_.start_pty();
        ASSERT_FALSE(pty_.isEmpty());
        const quint16 tcp = host_.start_tcp(0);
        ASSERT_NE(tcp, 0);
        const quint16 udp = host_.start_udp(0);
        ASSERT_NE(udp, 0);

        link_context& link = this->link();
        link.tcp_port = tcp;
        link.adapters = [] {
            return std::optional<QList<ledlink::adapter_entry>>(
                {{6, QStringLiteral("127.0.0.1"), QStringLiteral("255.0.0.0")}});
        };
        link.serial_ports = [this] { return QList<serial_port_entry>{{QStringLiteral("COM7"), pty_}}; };
        // The screen talks to the controller on COM7 until a row says otherwise.
        control_card_struct* card = current_control_card();
        ASSERT_NE(card, nullptr);
        card->Screen_Mode = 0;
        card->Screen_Com = QStringLiteral("COM7");

        dialog_ = created_window_as<TForm14>(QStringLiteral("TForm14"));
        ASSERT_NE(dialog_, nullptr);
        dialog_->set_listen_address(QHostAddress::LocalHost, 0);
        dialog_->set_request_target(QHostAddress::LocalHost, udp);
        discovery::discovery_setup setup;
        setup.types = [](int id) { return id == 161 ? QStringLiteral("KT-R5") : QString(); };
        setup.timing = {5, 5, 10, 20, 2, 10};
        dialog_->set_discovery_setup(setup);
    }
    void TearDown() override {
        if (dialog_ && dialog_->isVisible()) dialog_->reject();
        RunningWorkspaceTest::TearDown();
    }

    link_context& link() { return created_window_as<TForm9>(QStringLiteral("TForm9"))->link(); }
    QTreeWidget* list() { return dialog_->findChild<QTreeWidget*>(QStringLiteral("lv1")); }
    QPushButton* button(const char* name) { return dialog_->findChild<QPushButton*>(QString::fromLatin1(name)); }
    // The middle of the row's name, where the operator points at it.
    QPoint row_centre(int row) { return list()->visualRect(list()->model()->index(row, 0)).center(); }

    // Shows the dialog, searches, and waits for the fake controller's answer
    // and for the search's end (the serial ports are asked too, and the list
    // takes no choice until they have answered).
    void show_and_search() {
        dialog_->show();
        ASSERT_TRUE(dialog_->listening());
        fake::identity_fields f;
        f.name = "hall controller";
        host_.fake().set_search_replies({fake::identity_datagram(f)}, dialog_->listening_port());
        QTest::mouseClick(button("btn_search"), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !dialog_->rows().isEmpty() && button("btn_search")->isEnabled(); }, kWaitMs));
        ASSERT_EQ(dialog_->rows().first().tag, discovery::network_row);
    }
    void click_row(int row) { QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, row_centre(row)); }
    // The row's context menu asked for alone (the menu key), without the
    // press of a right click, which would choose the row first.
    void context_menu_on_row(int row) {
        QWidget* viewport = list()->viewport();
        QContextMenuEvent event(QContextMenuEvent::Mouse, row_centre(row), viewport->mapToGlobal(row_centre(row)));
        QApplication::sendEvent(viewport, &event);
    }
    QAction* popup_entry(const QString& text) {
        for (QAction* a : dialog_->popup_menu()->actions())
            if (a->text() == text) return a;
        return nullptr;
    }
    // The clock frames (90 09 04 00) in the fake controller's frame log, by
    // where each came from ("tcp <n>" or "serial").
    QStringList clock_frames() {
        QStringList out;
        for (const QString& line : host_.fake().frame_log()) {
            const int at = line.indexOf(QLatin1String("cmd 90090400"));
            if (at > 0) out << line.left(at - 1);
        }
        return out;
    }
    // Runs the pop-up's clock entry with the pointer, as the operator does.
    void correct_time_from_popup(int row) {
        context_menu_on_row(row);
        QMenu* menu = dialog_->popup_menu();
        ASSERT_TRUE(menu->isVisible());
        QAction* clock = popup_entry(QStringLiteral("校正时间&"));
        ASSERT_NE(clock, nullptr);
        const int before = int(clock_frames().size());
        // The command is done when its transfer has closed the link again.
        ASSERT_TRUE(linktest::transfer_ends(link(), [&] {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(clock).center());
        }));
        EXPECT_GT(clock_frames().size(), before);
    }

    fake::FakeControllerHost host_;
    QString pty_;
    TForm14* dialog_ = nullptr;
};

}  // namespace

TEST_F(SearchInWorkspace, WhatTheListShowsSelectedIsWhereThePopupSends) {
    show_and_search();
    click_row(0);
    EXPECT_TRUE(button("btn_setting")->isEnabled());
    correct_time_from_popup(0);
    EXPECT_EQ(clock_frames().last().left(3), QStringLiteral("tcp"));

    // Escape puts the screen's own link back: the serial port.
    QTest::keyClick(dialog_, Qt::Key_Escape);
    ASSERT_FALSE(dialog_->isVisible());
    EXPECT_EQ(current_control_card()->Screen_Mode, 0);
    EXPECT_EQ(current_control_card()->Screen_Com, QStringLiteral("COM7"));

    // Shown again, it keeps the rows with none selected, so nothing points
    // at the controller it showed last time.
    dialog_->show();
    EXPECT_EQ(list()->topLevelItemCount(), 1);
    EXPECT_TRUE(list()->selectedItems().isEmpty());
    for (const char* name : {"btn_setting", "btn_set_ip", "btn_copy_sn"})
        EXPECT_FALSE(button(name)->isEnabled()) << name;
    context_menu_on_row(0);
    EXPECT_FALSE(dialog_->popup_menu()->isVisible());

    // Chosen again, the row is where the command goes.
    click_row(0);
    correct_time_from_popup(0);
    EXPECT_EQ(current_control_card()->Screen_Mode, 1);
    QTest::keyClick(dialog_, Qt::Key_Escape);

    const QStringList sent = clock_frames();
    ASSERT_EQ(sent.size(), 2);
    for (const QString& from : sent) EXPECT_TRUE(from.startsWith(QLatin1String("tcp"))) << from.toStdString();
}

// The fake controller reports 128 x 32: every program of the 512 x 32
// screen is fitted, not only the one on the canvas, and the program files
// place every item inside the new screen.
TEST_F(SearchInWorkspace, AdoptingASmallerScreenFitsEveryProgram) {
    wide::add_two_programs_past_128();
    if (HasFatalFailure()) return;
    QTreeWidgetItem* screen_node = Form2->tree()->topLevelItem(0);
    ASSERT_EQ(screen_node->childCount(), 2);
    Form2->tree()->setCurrentItem(screen_node->child(0));

    show_and_search();
    click_row(0);
    QTest::mouseClick(button("btn_setting"), Qt::LeftButton);
    ASSERT_FALSE(dialog_->isVisible());
    EXPECT_EQ(current_control_card()->Screen_Width, 128);
    EXPECT_EQ(current_control_card()->Screen_Height, 32);
    EXPECT_EQ(current_screen()->play_list->current_program_index, 0);

    const std::vector<std::string> fitted = {"112,0 16x32", "0,0 100x32; 112,0 16x32"};
    EXPECT_EQ(wide::region_rects(), fitted);
    EXPECT_EQ(wide::written_items(QSize(128, 32)), fitted);
}
