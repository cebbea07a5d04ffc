// The screen-parameter command of the main window: the dialog opens behind
// its lock and, on closing, the controller type's region kinds govern the
// region-adding commands and a new size reaches the canvas and every program,
// down to the play files; its network button opens the network dialog for the current screen's
// record.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "fixture.h"
#include "wide_programs.h"
#include "link/dialogs/led_setting.h"
#include "link/dialogs/net_setting.h"
#include "model/Struct.h"
#include "platform/keystate.h"
#include "workspace/display.h"
#include "workspace/mainform.h"
#include "workspace/program.h"
#include "workspace/standins.h"
#include "workspace/window_table.h"

namespace {

class ScreenSetupCommand : public RunningWorkspaceTest {
protected:
    void SetUp() override {
        RunningWorkspaceTest::SetUp();
        plat::set_left_ctrl_provider([] { return true; });
        dialog = created_window_as<TForm10>(QStringLiteral("TForm10"));
        ASSERT_NE(dialog, nullptr);
    }
    void TearDown() override {
        plat::set_left_ctrl_provider({});
        RunningWorkspaceTest::TearDown();
    }
    // Runs the main window's command; `inside` runs once the dialog shows,
    // and the dialog is closed after it.
    void run_command(const std::function<void()>& inside) {
        QTimer::singleShot(0, dialog, [this, inside] {
            shown = dialog->isVisible();
            inside();
            dialog->close();
        });
        Form1->item(QStringLiteral("N6"))->trigger();
    }
    template <class T> T* control(const char* name) { return dialog->findChild<T*>(QString::fromLatin1(name)); }

    TForm10* dialog = nullptr;
    bool shown = false;
};

}  // namespace

TEST_F(ScreenSetupCommand, AppliesTheTypeOnClosing) {
    run_command([this] {
        auto* types = control<QComboBox>("cbb_control");
        const int i = types->findText(QStringLiteral("KT-S1"));
        types->setCurrentIndex(i);
        emit types->activated(i);
    });
    EXPECT_TRUE(shown);
    EXPECT_TRUE(notifier_.messages.isEmpty());

    // KT-S1 shows subtitles, image/text and time only.
    for (const char* on : {"btn_single", "N34", "btn_image", "N35", "btn_clock", "N36"})
        EXPECT_TRUE(Form1->item(QString::fromLatin1(on))->isEnabled()) << on;
    for (const char* off : {"btn_dial", "N37", "btn_timer", "N38", "N39", "N40"})
        EXPECT_FALSE(Form1->item(QString::fromLatin1(off))->isEnabled()) << off;
    EXPECT_EQ(attr_->summary().value(0), QStringLiteral("KT-S1"));
}

TEST_F(ScreenSetupCommand, NewHeightResizesTheCanvasAndWalksTheProgramsBackToTheSelectedOne) {
    for (int i = 0; i < 3; ++i) Form1->sbtn_programClick();
    QTreeWidgetItem* screen_node = Form2->tree()->topLevelItem(0);
    ASSERT_EQ(screen_node->childCount(), 3);
    Form2->tree()->setCurrentItem(screen_node->child(1));
    QList<int> walked;
    QObject::connect(Form2->tree(), &QTreeWidget::currentItemChanged, dialog, [&](QTreeWidgetItem* now) {
        if (now && now->parent() == screen_node) walked << screen_node->indexOfChild(now);
    });
    run_command([this] { control<QSpinBox>("ud_height")->setValue(16); });
    EXPECT_EQ(current_control_card()->Screen_Height, 16);
    EXPECT_EQ(Form4->size(), QSize(current_control_card()->Screen_Width, 16));
    EXPECT_EQ(walked, QList<int>({2, 0, 1}));
    EXPECT_EQ(current_screen()->play_list->current_program_index, 1);
}

// A width typed into the dialog: every program's regions are fitted into the
// narrower screen, not only those of the program on the canvas.
TEST_F(ScreenSetupCommand, ANarrowerScreenFitsEveryProgramDownToThePlayFiles) {
    ASSERT_EQ(current_control_card()->Screen_Width, 512);
    wide::add_two_programs_past_128();
    if (HasFatalFailure()) return;
    QTreeWidgetItem* screen_node = Form2->tree()->topLevelItem(0);
    Form2->tree()->setCurrentItem(screen_node->child(1)->child(0));
    run_command([this] {
        // As a window manager would: the modal dialog becomes the active
        // window, and closing it takes the number typed into its focused box.
        QApplication::setActiveWindow(dialog);
        ASSERT_TRUE(dialog->isActiveWindow());
        auto* width = control<QSpinBox>("ud_width");
        width->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), width);
        width->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("128"));
    });
    EXPECT_EQ(current_control_card()->Screen_Width, 128);
    EXPECT_EQ(Form4->size(), QSize(128, 32));
    EXPECT_EQ(current_screen()->play_list->current_program_index, 1);

    const std::vector<std::string> fitted = {"112,0 16x32", "0,0 100x32; 112,0 16x32"};
    EXPECT_EQ(wide::region_rects(), fitted);
    EXPECT_EQ(wide::written_items(QSize(128, 32)), fitted);
}

TEST_F(ScreenSetupCommand, NetworkButtonOpensTheNetworkDialogForTheScreen) {
    control_card_struct* card = current_control_card();
    ASSERT_NE(card, nullptr);
    card->Screen_Stitic_IP = QStringLiteral("10.1.2.3");
    QString opened, address_shown;
    run_command([&] {
        auto* button = control<QPushButton>("btn_net_setting");
        ASSERT_TRUE(button->isEnabled());
        QTimer::singleShot(0, [&] {
            auto* net = qobject_cast<TForm16*>(QApplication::activeModalWidget());
            if (!net) return;
            opened = QStringLiteral("TForm16");
            auto* address = net->findChild<QLineEdit*>(QStringLiteral("edt_static_ip"));
            address_shown = address->text();
            address->setText(QStringLiteral("10.1.2.4"));
            net->close();
        });
        button->click();
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(opened, QStringLiteral("TForm16"));
    EXPECT_EQ(address_shown, QStringLiteral("10.1.2.3"));
    // Closing the network dialog wrote into the same record.
    EXPECT_EQ(card->Screen_Stitic_IP, QStringLiteral("10.1.2.4"));
}
