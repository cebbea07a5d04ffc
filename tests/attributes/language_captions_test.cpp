// The shipped language files: the Chinese one brings every translated caption
// of the attribute panel and the dialogs back to Chinese after English (a key
// it lacked would leave the English default showing), and in either language
// every window shows its captions and values whole.
#include <QApplication>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>

#include "attributes/attribute.h"
#include "attributes/attribute_windows.h"
#include "fixture.h"
#include "link/dialogs/led_setting.h"
#include "link/link_transport.h"
#include "model/Struct.h"
#include "model/services.h"
#include "platform/apppaths.h"
#include "shown_texts.h"
#include "workspace/mainform.h"
#include "workspace/program.h"
#include "workspace/window_table.h"

using testsupport::cut_texts;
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

// Text from the Chinese file is written in Chinese: a key the file lacked
// would show the English default or the key's name instead.
bool written_in_chinese(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
}

}  // namespace

TEST_F(RegisteredPanel, TheChineseLanguageFileLeavesNoEnglishCaption) {
    ensure_media_edt();
    const QMap<QString, QString> design = shown_texts();
    apply(QStringLiteral("Chinese.ini"));
    const QMap<QString, QString> chinese = shown_texts();
    apply(QStringLiteral("English.ini"));
    const QMap<QString, QString> english = shown_texts();
    apply(QStringLiteral("Chinese.ini"));
    const QMap<QString, QString> back = shown_texts();
    int translated = 0;
    for (auto it = design.begin(); it != design.end(); ++it) {
        const QString& key = it.key();
        if (english.value(key) == it.value() || english.value(key).isEmpty()) continue;
        ++translated;
        EXPECT_EQ(back.value(key), chinese.value(key)) << key.toStdString() << " did not come back";
        EXPECT_TRUE(written_in_chinese(back.value(key)))
            << key.toStdString() << " shows \"" << back.value(key).toStdString() << "\" in Chinese";
    }
    EXPECT_GT(translated, 100);  // the loaders did run
}

namespace {

void pump() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

class StartedProgram : public InstalledProgram {
protected:
    void choose_language(const QString& caption) {
        for (QAction* a : Form1->language_items)
            if (a->text() == caption) {
                a->trigger();
                pump();
                return;
            }
        ADD_FAILURE() << "no language " << caption.toStdString();
    }

    QStringList cuts;
    void add(const QStringList& found) {
        for (const QString& line : found)
            if (!cuts.contains(line)) cuts << line;
    }

    // What `window` cuts on each of its tabs.
    void add_every_tab(QWidget* window) {
        add(cut_texts(window));
        for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
            if (!tabs->isVisibleTo(window)) continue;
            const int shown = tabs->currentIndex();
            for (int i = 0; i < tabs->count(); ++i)
                if (i != shown && tabs->isTabVisible(i)) {
                    tabs->setCurrentIndex(i);
                    pump();
                    add(cut_texts(window));
                }
            tabs->setCurrentIndex(shown);
        }
    }

    // The screen parameters as their menu item opens them (after the access
    // code, filled from the screen), in each communication mode.
    void add_screen_parameters() {
        bool measured = false;
        QTimer::singleShot(0, Form1, [&] {
            auto* dialog = qobject_cast<TForm10*>(QApplication::activeModalWidget());
            if (!dialog) return;
            measured = true;
            pump();
            add_every_tab(dialog);
            auto* modes = dialog->findChild<QComboBox*>(QStringLiteral("cbb_mode"));
            const int shown = modes ? modes->currentIndex() : -1;
            for (int i = 0; modes && i < modes->count(); ++i) {
                modes->setCurrentIndex(i);
                emit modes->activated(i);
                pump();
                add(cut_texts(dialog));
            }
            if (modes) {
                modes->setCurrentIndex(shown);
                emit modes->activated(shown);
            }
            dialog->reject();
        });
        Form1->item(QStringLiteral("N6"))->trigger();
        pump();
        EXPECT_TRUE(measured) << "the screen parameters did not open";
    }

    // Every window of the table at the size it opens with, and the main
    // window with its docked windows: the attribute panel showing the
    // screen, a program, and a region of each kind in turn.
    QStringList cuts_in_every_window() {
        cuts.clear();
        for (const QString& name : registered_window_names()) {
            QWidget* w = created_window(name);
            if (!w || !w->isWindow() || w == Form1) continue;
            if (name == QLatin1String("TForm10")) {
                add_screen_parameters();
                continue;
            }
            const bool was_shown = w->isVisible();
            w->show();
            pump();
            add_every_tab(w);
            if (!was_shown) w->hide();
        }
        auto* tree = created_window_as<TForm2>(QStringLiteral("TForm2"));
        if (!tree) {
            ADD_FAILURE() << "no screen tree";
            return cuts;
        }
        // A serial line named as Linux names it, in the screen summary.
        if (control_card_struct* card = current_control_card()) {
            card->Screen_Mode = 0;
            card->Screen_Com = QStringLiteral("/dev/serial/by-id/usb-1a86_USB2.0-Serial");
        }
        tree->select_first_node();
        tree->tv1Change();
        pump();
        add(cut_texts(Form1));
        Form1->sbtn_programClick();
        pump();
        add(cut_texts(Form1));
        for (int type = REGION_IMAGE_TEXT; type <= REGION_WEATHER; ++type) {
            if (!Form1->add_region_ui(type)) {
                Form1->sbtn_programClick();
                if (!Form1->add_region_ui(type)) ADD_FAILURE() << "region kind " << type << " refused";
            }
            pump();
            add(cut_texts(Form1));
        }
        // The multi-function page's line numbers follow its list, which
        // scrolls: the numbers below the list are hidden with their lines.
        cuts.removeIf([](const QString& line) { return line.contains(QLatin1String("/lbl_str_no ")); });
        return cuts;
    }
};

}  // namespace

// The main window at the size of a common screen, its docked windows
// included; every other window at the size it opens with.
TEST_F(StartedProgram, EveryWindowShowsItsCaptionsAndValuesWhole) {
    Form1->resize(1600, 1000);
    pump();
    const QStringList chinese = cuts_in_every_window();
    EXPECT_TRUE(chinese.isEmpty()) << "in Chinese:\n" << chinese.join('\n').toStdString();
    choose_language(QStringLiteral("English"));
    const QStringList english = cuts_in_every_window();
    EXPECT_TRUE(english.isEmpty()) << "in English:\n" << english.join('\n').toStdString();
}
