// The program's message boxes: as wide as their title needs; the refusal of a
// second copy titled and worded as every other box; an exception that
// escapes the windows told without a box.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <stdexcept>

#include "model/effects_colours.h"
#include "model/services.h"
#include "platform/apppaths.h"
#include "test_support.h"
#include "workspace/gui_notifier.h"
#include "workspace/inputbox.h"
#include "workspace/program_start.h"
#include "workspace/qt_translation.h"
#include "workspace_doubles.h"

namespace {

// What a box showed, read while it waits for a person, then closed.
struct shown_box {
    QString title, text, ok_text;
    int width = 0;
};

// Answers each box that opens while it lives, keeping what the box showed.
class box_reader {
public:
    QList<shown_box> boxes;
    box_reader() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            QAbstractButton* ok = box->button(QMessageBox::Ok);
            boxes.append({box->windowTitle(), box->text(), ok ? ok->text() : QString(), box->width()});
            box->reject();
        });
        timer_.start();
    }

private:
    QTimer timer_;
};

// The width a title needs, measured as the test's own: the shown title in a
// bold font and room for the icon and three buttons of a title bar.
int needed_width(const QString& shown_title) {
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(shown_title) + 100;
}

class ProgramName {
public:
    explicit ProgramName(const QString& name) : saved_(QGuiApplication::applicationDisplayName()) {
        QGuiApplication::setApplicationDisplayName(name);
    }
    ~ProgramName() { QGuiApplication::setApplicationDisplayName(saved_); }

private:
    QString saved_;
};

}  // namespace

// A short message once cut the program's title to "Briva… 013": Qt sizes a
// box by its text and leaves the title 50 pixels more.
TEST(MessageBoxes, AreAsWideAsTheirTitleNeeds) {
    const ProgramName program(QStringLiteral("BrivaneLED 2013"));
    struct Case {
        const char* what;
        QString caption;
        QString shown;  // as the title bar shows it
    } cases[] = {
        {"the program's title", QString(), QStringLiteral("BrivaneLED 2013")},
        {"a caption of its own", QStringLiteral(u"提示"), QStringLiteral(u"提示 — BrivaneLED 2013")},
        {"a long caption", QStringLiteral("Screen parameters of the second screen"),
         QStringLiteral("Screen parameters of the second screen — BrivaneLED 2013")},
    };
    gui_notifier notifier;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(shown_window_title(c.caption), c.shown);
        box_reader reader;
        notifier.message_box(QStringLiteral("OK"), c.caption);
        notifier.error_box(QStringLiteral("x"), c.caption);
        EXPECT_FALSE(notifier.confirm(QStringLiteral("?"), c.caption));
        EXPECT_FALSE(notifier.confirm_warning(QStringLiteral("?"), c.caption));
        ASSERT_EQ(reader.boxes.size(), 4);
        for (const shown_box& b : reader.boxes) EXPECT_GE(b.width, needed_width(c.shown)) << b.text.toStdString();
    }
}

// The input box is built at a fixed size, which cut "Password..." and the
// program's name; it widens for its title and keeps what it holds inside.
TEST(MessageBoxes, TheInputBoxIsAsWideAsItsTitleNeeds) {
    const ProgramName program(QStringLiteral("BrivaneLED 2013"));
    int width = 0;
    bool inside = false;
    QTimer reader;
    reader.setInterval(10);
    QObject::connect(&reader, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || box->objectName() != QLatin1String("input_box") || !box->isVisible()) return;
        width = box->width();
        inside = true;
        for (const QWidget* w : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            inside = inside && box->rect().contains(w->geometry());
        static_cast<QDialog*>(box)->reject();
    });
    reader.start();
    QString text;
    EXPECT_FALSE(input_box(nullptr, QStringLiteral("Password..."), QStringLiteral("PleaseEnterThePassword"),
                           kInputHidden, &text));
    EXPECT_GE(width, needed_width(QStringLiteral("Password... — BrivaneLED 2013")));
    EXPECT_TRUE(inside);
}

// The second copy's box once said "led_editor" and "OK" where every other
// box says the program's title and 确定; with English chosen it is English.
TEST(MessageBoxes, TheSecondCopyIsRefusedAsEveryOtherBoxSpeaks) {
    const ProgramName program(QStringLiteral("led_editor"));
    QTemporaryDir dir;
    plat::setProgramFolder(dir.path());
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/lang"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(LED_SOURCE_DIR "/data/lang/language.ini"), dir.path() + "/lang/language.ini"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(LED_SOURCE_DIR "/data/lang/English.ini"), dir.path() + "/lang/English.ini"));
    struct Case {
        const char* what;
        QByteArray config;
        QString title, text, ok;
    } cases[] = {
        {"no configuration", QByteArray(), QStringLiteral("BrivaneLED 2013"),
         QStringLiteral(u"程序已经在此文件夹中运行: %1"), QStringLiteral(u"确定")},
        {"a title of its own", "[setting]\r\ntitle=Bus station\r\n", QStringLiteral("Bus station"),
         QStringLiteral(u"程序已经在此文件夹中运行: %1"), QStringLiteral(u"确定")},
        {"English chosen", "[setting]\r\nlanguage=English\r\n", QStringLiteral("BrivaneLED 2013"),
         QStringLiteral("The program is already running in this folder: %1"), QStringLiteral("OK")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(dir.path() + "/config.cfg");
        if (!c.config.isEmpty()) {
            ASSERT_TRUE(testsupport::writeFile(dir.path() + "/config.cfg", c.config));
        }
        box_reader reader;
        tell_second_copy(plat::programFolder());
        ASSERT_EQ(reader.boxes.size(), 1);
        EXPECT_EQ(QGuiApplication::applicationDisplayName(), c.title);
        EXPECT_EQ(shown_window_title(reader.boxes[0].title), c.title);
        EXPECT_EQ(reader.boxes[0].text, c.text.arg(plat::programFolder()));
        EXPECT_EQ(reader.boxes[0].ok_text, c.ok);
    }
    ws::use_qt_translation(QString());
    plat::setProgramFolder(QString());
}

// An exception escaping the windows (the shutdown save of a stop among them)
// goes to the log and the error output; a box there would wait for a person
// while the system waits for the program to end.
TEST(EscapedExceptions, AreToldWithoutABox) {
    reset_services();
    gui_notifier on_screen;
    RecordingLog log;
    services().notifier = &on_screen;
    services().log = &log;
    box_reader reader;

    int thrown = 0, other = 0, fine = 0;
    QByteArray said;
    {
        const testsupport::error_output_capture error_output;
        thrown = run_reporting_escapes([]() -> int { throw std::runtime_error("the save broke"); });
        other = run_reporting_escapes([]() -> int { throw 42; });
        fine = run_reporting_escapes([] { return 0; });
        said = error_output.text();
    }

    EXPECT_EQ(thrown, 1);
    EXPECT_EQ(other, 1);
    EXPECT_EQ(fine, 0);
    QCoreApplication::processEvents();  // a box opened on the way would be read here
    EXPECT_TRUE(reader.boxes.isEmpty());
    const QString stops = QStringLiteral(u"程序因意外错误而停止");
    EXPECT_EQ(log.texts(LOG_RED), QStringList({stops, stops}));
    EXPECT_EQ(QString::fromLocal8Bit(said), stops + "\nthe save broke\n" + stops + '\n');
    reset_services();
}
