// The panel in the window creation table: it takes the stand-in's place, the
// main window reaches it through its role, the screen tree and the canvas
// through their port, and its button runs the main window's screen-parameter
// command. At a start without a project it shows the screen.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "fixture.h"

#include "attributes/attribute.h"
#include "attributes/attribute_windows.h"
#include "model/Struct.h"
#include "model/services.h"
#include "model_doubles.h"
#include "platform/apppaths.h"
#include "platform/keystate.h"
#include "workspace/ScrollBoxEx.h"
#include "workspace/display.h"
#include "workspace/mainform.h"
#include "workspace/program.h"
#include "workspace/window_table.h"

TEST_F(RegisteredPanel, StandsInTheStandInsPlaceAndAnswersTheMainWindow) {
    auto* panel = created_window_as<TForm3>(QStringLiteral("TForm3"));
    ASSERT_NE(panel, nullptr);
    auto* role = created_window_as<attribute_panel_role>(QStringLiteral("TForm3"));
    EXPECT_EQ(role, static_cast<attribute_panel_role*>(panel));
    // The previews read the panel's own loading guard.
    auto* preview = created_window_as<render::preview_panel>(QStringLiteral("TForm3"));
    ASSERT_NE(preview, nullptr);
    {
        loading_scope guard(*panel);
        EXPECT_EQ(preview->loading_flag(), 85);
    }
    EXPECT_EQ(preview->loading_flag(), 0);

    // A current region must not take the screen's size.
    ensure_media_edt();
    screen_struct* s = current_screen();
    s->play_list->card.Screen_Width = 640;
    s->play_list->card.Screen_Height = 96;
    ASSERT_TRUE(add_program(s));
    ASSERT_TRUE(add_window(s, REGION_IMAGE_TEXT));
    window_struct* w = s->play_list->current_program->current_region;
    const int width = w->Panel_Width, height = w->Panel_Height;
    role->show_screen_size(640, 96);
    EXPECT_EQ(panel->geometry_spin(geometry_field::width), 640);
    EXPECT_EQ(panel->geometry_spin(geometry_field::height), 96);
    EXPECT_EQ(w->Panel_Width, width);
    EXPECT_EQ(w->Panel_Height, height);
    EXPECT_EQ(panel->loading_flag(), 0);

    // The screen-parameter dialog opens as from the menu (Ctrl passes its code).
    plat::set_left_ctrl_provider([] { return true; });
    QString shown;
    QTimer::singleShot(0, [&shown] {
        if (QWidget* d = QApplication::activeModalWidget()) {
            shown = QString::fromLatin1(d->metaObject()->className());
            d->close();
        }
    });
    panel->findChild<QPushButton*>(QStringLiteral("btn_setting"))->click();
    plat::set_left_ctrl_provider({});
    EXPECT_EQ(shown, QStringLiteral("TForm10"));
}

TEST_F(RegisteredPanel, TheTreeFillsItAndItsSpinsMoveTheCanvasPanel) {
    ensure_media_edt();
    auto* panel = created_window_as<TForm3>(QStringLiteral("TForm3"));
    ASSERT_NE(panel, nullptr);
    Form1->sbtn_programClick();
    EXPECT_EQ(panel->page_index(), 1);
    ASSERT_TRUE(Form1->add_region_ui(REGION_TIME));
    EXPECT_EQ(panel->page_index(), 3);
    window_struct* w = current_screen()->play_list->current_program->current_region;
    EXPECT_EQ(panel->geometry_spin(geometry_field::width), w->Panel_Width);
    EXPECT_EQ(panel->loading_flag(), 0);

    panel->findChild<QSpinBox*>(QStringLiteral("ud_win_x"))->setValue(3);
    EXPECT_EQ(w->Panel_Left, 3);
    TScrollBoxEx* box = Form4->panel_of(w);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->x(), 3);
}

// Without a project to reopen the screen node is selected at start: the
// panel shows the screen's summary and its size in boxes the operator cannot
// change.
TEST_F(InstalledProgram, AStartWithoutAProjectShowsTheScreen) {
    auto* tree = created_window_as<TForm2>(QStringLiteral("TForm2"));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->selected_level(), 0);
    auto* panel = created_window_as<TForm3>(QStringLiteral("TForm3"));
    auto* width = panel->findChild<QSpinBox*>(QStringLiteral("ud_win_w"));
    ASSERT_NE(width, nullptr);
    EXPECT_FALSE(width->isEnabled());
    EXPECT_EQ(width->value(), current_screen()->play_list->card.Screen_Width);
}

// The screen's new width typed into the screen parameters shows in the
// panel once the dialog closes, though there is no program to lay out again,
// and the summary keeps the dialog's own texts.
TEST_F(InstalledProgram, TheScreensNewSizeShowsWithoutAProgram) {
    bool typed = false;
    QString colour;
    QTimer::singleShot(0, Form1, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog) return;
        auto* box = dialog->findChild<QSpinBox*>(QStringLiteral("ud_width"));
        if (auto* colours = dialog->findChild<QComboBox*>(QStringLiteral("cbb_color"))) colour = colours->currentText();
        dialog->activateWindow();
        const bool active = QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }, 5000);
        if (box && active) {
            QTest::mouseClick(box->findChild<QLineEdit*>(), Qt::LeftButton);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("384"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            typed = box->value() == 384;
        }
        dialog->close();
    });
    Form1->item(QStringLiteral("N6"))->trigger();
    ASSERT_TRUE(typed);
    EXPECT_EQ(current_screen()->play_list->card.Screen_Width, 384);
    auto* panel = created_window_as<TForm3>(QStringLiteral("TForm3"));
    EXPECT_EQ(panel->findChild<QSpinBox*>(QStringLiteral("ud_win_w"))->value(), 384);
    const QTableWidgetItem* size_row = panel->findChild<QTableWidget*>(QStringLiteral("strgd_screen"))->item(1, 1);
    ASSERT_NE(size_row, nullptr);
    EXPECT_TRUE(size_row->text().startsWith(QStringLiteral("384*32"))) << size_row->text().toStdString();
    EXPECT_FALSE(colour.isEmpty());
    EXPECT_TRUE(size_row->text().endsWith(colour)) << size_row->text().toStdString();
}
