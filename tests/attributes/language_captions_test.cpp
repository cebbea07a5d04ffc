// The shipped language files: the Chinese one brings every translated caption
// of the attribute panel and the dialogs back to Chinese after English (a key
// it lacked would leave the English default showing), and the English
// captions show whole.
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QRadioButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "attributes/attribute.h"
#include "fixture.h"
#include "model/Struct.h"
#include "model/services.h"
#include "shown_texts.h"
#include "workspace/window_table.h"

using testsupport::shown_texts;

namespace {

void apply(const QString& file) {
    const IniLanguageFile lang(QStringLiteral(LED_SOURCE_DIR "/data/lang/") + file);
    services().language_ini = &lang;
    for (const QString& name : caption_loader_order()) {
        const window_entry* e = find_window_entry(name);
        if (e && e->instance && e->load_captions) e->load_captions(e->instance);
    }
    services().language_ini = nullptr;
}

}  // namespace

TEST_F(RegisteredPanel, TheChineseLanguageFileLeavesNoEnglishCaption) {
    ensure_media_edt();
    const QMap<QString, QString> chinese = shown_texts();
    apply(QStringLiteral("English.ini"));
    const QMap<QString, QString> english = shown_texts();
    apply(QStringLiteral("Chinese.ini"));
    const QMap<QString, QString> back = shown_texts();
    int translated = 0;
    for (auto it = chinese.begin(); it != chinese.end(); ++it) {
        if (english.value(it.key()) == it.value() || english.value(it.key()).isEmpty()) continue;
        ++translated;
        EXPECT_NE(back.value(it.key()), english.value(it.key())) << it.key().toStdString() << " stayed English";
    }
    EXPECT_GT(translated, 100);  // the loaders did run
}

TEST_F(RegisteredPanel, EnglishCaptionsShowWhole) {
    ensure_media_edt();
    auto* panel = created_window_as<TForm3>(QStringLiteral("TForm3"));
    ASSERT_NE(panel, nullptr);
    apply(QStringLiteral("English.ini"));
    panel->fill_screen_summary({"KT-R5", "384*32 , Three Colors", "/dev/serial/by-id/usb-1a86_USB2.0-Serial , Baudrate 57600"});
    panel->show_region_border_group(true);
    panel->page(2);  // the image/text page, made after the language as the tree makes it
    panel->resize(1263, 232);
    panel->show();
    QApplication::processEvents();

    auto* files = panel->findChild<QTableWidget*>("strg1");
    ASSERT_NE(files, nullptr);
    for (int c = 0; c < files->columnCount(); ++c)
        EXPECT_GE(files->columnWidth(c), files->horizontalHeader()->sectionSizeHint(c)) << c;

    auto* summary = panel->findChild<QTableWidget*>("strgd_screen");
    ASSERT_NE(summary, nullptr);
    const int value_width = summary->viewport()->width() - summary->columnWidth(0);
    for (int r = 0; r < summary->rowCount(); ++r) {
        EXPECT_GT(summary->columnWidth(0), summary->fontMetrics().horizontalAdvance(summary->item(r, 0)->text())) << r;
        EXPECT_GT(value_width, summary->fontMetrics().horizontalAdvance(summary->item(r, 1)->text())) << r;
    }

    for (const char* name : {"rb_win_frame_single", "rb_win_frame_db"}) {
        auto* radio = panel->findChild<QRadioButton*>(name);
        ASSERT_NE(radio, nullptr) << name;
        EXPECT_GE(radio->width(), radio->sizeHint().width()) << name;
    }
    for (const char* name : {"cbb_win_frame_action", "cbb_win_frame_speed"}) {
        auto* combo = panel->findChild<QComboBox*>(name);
        ASSERT_NE(combo, nullptr) << name;
        EXPECT_GE(combo->width(), combo->sizeHint().width()) << name;  // the hint fits the longest item
    }
}
