// Names that come from elsewhere are shown as written. Qt takes text whose
// first line holds a tag for HTML, and then loads a picture it names itself:
// a program called <img src="data:image/gif;base64,..."> once opened a box
// 1000 x 28358 pixels wide after decoding a 29-byte GIF to 850 MB. A project
// whose program, region, controller type, serial line and content path bear
// such names (and a program title of the same) is opened, sent, saved for USB
// and refused; every box, label, tree item, log line, list row and tool tip
// that names them shows the name itself, and no label or box takes it for
// HTML. A name holding "%1", "%2" or "%L1", and a program folder named so,
// is no placeholder either: it is never filled with what comes after it,
// and new documents lie in the program's folder.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include "attributes/attribute.h"
#include "fixture.h"
#include "link/dialogs/device_list.h"
#include "link/dialogs/usb_save.h"
#include "model/Struct.h"
#include "model/list_ops.h"
#include "model/projectfile/project_file.h"
#include "platform/apppaths.h"
#include "render/text_documents.h"
#include "test_support.h"
#include "workspace/about.h"
#include "workspace/gui_notifier.h"
#include "workspace/inputbox.h"
#include "workspace/mainform.h"
#include "workspace/program.h"
#include "workspace/prompt.h"
#include "workspace/warn.h"
#include "workspace/window_table.h"

namespace {

constexpr int kWaitMs = 20000;

struct hostile_name {
    const char* what;
    QString name;  // of the program, the region, the controller type, the serial line and the title
    QString file;  // a content file's name, in a folder called "<b>"
    QString folder = {};  // the program folder's name, empty for the temporary folder itself
};

void PrintTo(const hostile_name& n, std::ostream* out) { *out << n.what; }

// GIF89a announcing 14142 x 14142 in its screen and its one image, with a
// few bytes of picture data: 29 bytes.
const QString kGifName = QStringLiteral("<img src=\"data:image/gif;base64,R0lGODlhPjc+NwAAACwAAAAAPjc+NwACAkQBADs=\">");

const hostile_name kNames[] = {
    {"a data: picture announcing 14142 x 14142", kGifName, QStringLiteral("<img src=\"x.gif\">.bmp")},
    {"bold markup", QStringLiteral("<b>Lobby</b> 1"), QStringLiteral("<b>Lobby.bmp")},
    {"entities Qt would turn into characters", QStringLiteral("&lt;Hall&gt; &amp; co"),
     QStringLiteral("&lt;i&gt;.bmp")},
    {"Qt's own document tag", QStringLiteral("<qt>Platform 2"), QStringLiteral("<qt>.bmp")},
    {"the mark a title has for a modified window", QStringLiteral("Hall [*] 3"), QStringLiteral("[*].bmp")},
    {"placeholders that QString::arg fills", QStringLiteral("P%1<b>B</b>%2P%L1"), QStringLiteral("%1 %2 %L1.bmp"),
     QStringLiteral("app%1%2%L1")},
};

// What a box showed, read while it waited for a person.
struct shown_box {
    QString text;
    Qt::TextFormat format;
};

// How a place shows its text: as written, or as HTML Qt reads it for.
struct shown_text {
    QString text;
    bool plain = false;
};

shown_text label_text(const QLabel* l) {
    if (!l) return {QStringLiteral("(no label)"), false};
    return {l->text(), l->textFormat() == Qt::PlainText};
}

// What a tool tip shows: its text, or the text of the HTML it holds.
QString tip_shown(const QString& tip) {
    if (!Qt::mightBeRichText(tip)) return tip;
    QTextDocument doc;
    doc.setHtml(tip);
    return doc.toPlainText();
}

class OutsideText : public InstalledProgram, public ::testing::WithParamInterface<hostile_name> {
protected:
    gui_notifier boxes_;
    QString saved_display_name_;

    QList<shown_box> boxes;
    QStringList send_rows;
    QStringList dialogs;                              // every other modal window, by class
    QString usb_tip = QStringLiteral("(no dialog)");  // the USB dialog's parameter hint as its tool tip shows it

    QString program_folder() const override {
        return GetParam().folder.isEmpty() ? InstalledProgram::program_folder()
                                           : dir.path() + "/" + GetParam().folder + "/";
    }
    void fill_program_folder() override {
        InstalledProgram::fill_program_folder();
        saved_display_name_ = QGuiApplication::applicationDisplayName();
        ASSERT_TRUE(testsupport::writeFile(plat::programFile("config.cfg"),
                                           "[setting]\r\ntitle=" + GetParam().name.toUtf8() + "\r\nlanguage=null\r\n"));
    }
    void SetUp() override {
        InstalledProgram::SetUp();
        boxes_.set_owner(Form1);
        services().notifier = &boxes_;
        // Boxes have a timer of their own: Qt fires no timer inside its own
        // handler, and boxes open while a dialog is handled.
        box_watch_.setInterval(10);
        QObject::connect(&box_watch_, &QTimer::timeout, [this] { answer_box(); });
        box_watch_.start();
        dialog_watch_.setInterval(10);
        QObject::connect(&dialog_watch_, &QTimer::timeout, [this] { answer_dialog(); });
        dialog_watch_.start();
    }
    void TearDown() override {
        box_watch_.stop();
        dialog_watch_.stop();
        InstalledProgram::TearDown();
        QGuiApplication::setApplicationDisplayName(saved_display_name_);
    }

    // Reads and closes each box as it shows.
    void answer_box() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        boxes.append({box->text(), box->textFormat()});
        box->reject();
    }

    // Closes each other modal window as it shows: the sending dialog once it
    // has sent over a serial line that does not exist, the USB dialog once
    // its parameter hint has shown as the mouse resting on its button shows
    // it.
    void answer_dialog() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || qobject_cast<QMessageBox*>(dialog)) return;
        if (auto* send = qobject_cast<TForm9*>(dialog)) {
            for (const send_row& r : send->rows()) send_rows << r.text;
            QSignalSpy ended(&send->link(), &link_context::transfer_finished);
            send->sbtn_send_allClick();
            EXPECT_TRUE(ended.count() > 0 || ended.wait(kWaitMs));
        } else if (auto* usb = qobject_cast<TForm13*>(dialog)) {
            usb_tip = shown_parameter_hint(usb);
        } else {
            dialogs << QString::fromLatin1(dialog->metaObject()->className());
        }
        dialog->reject();
    }

    static QString shown_parameter_hint(TForm13* usb) {
        auto* parameters = usb->findChild<QCheckBox*>(QStringLiteral("chk_attr"));
        auto* button = usb->findChild<QPushButton*>(QStringLiteral("btn_setting"));
        if (!parameters || !button) return QStringLiteral("(no button)");
        // The hint is made as the box is ticked.
        if (parameters->isChecked()) parameters->click();
        parameters->click();
        const QPoint at = button->rect().center();
        QHelpEvent ask(QEvent::ToolTip, at, button->mapToGlobal(at));
        QApplication::sendEvent(button, &ask);
        const QString shown = QToolTip::isVisible() ? tip_shown(QToolTip::text()) : QStringLiteral("(no tip)");
        QToolTip::hideText();
        return shown;
    }

    // A program with one image/text region whose one picture lies at `path`,
    // all named `name`, on a controller type and serial line of that name;
    // saved at `project`, and the workspace emptied again.
    void write_project(const QString& name, const QString& path, const QString& project) {
        Form1->sbtn_programClick();
        ASSERT_TRUE(Form1->add_region_ui(REGION_IMAGE_TEXT));
        screen_struct* s = current_screen();
        program_struct* p = s->play_list->current_program;
        p->Program_Name = name;
        p->current_region->Panel_Name = name;
        ASSERT_TRUE(add_file(s, path));
        control_card_struct& card = s->play_list->card;
        card.Screen_Mode = 0;
        card.Screen_Com = name;
        card.Screen_Control = name;
        ASSERT_TRUE(write_project_file(*s, project).ok);
        Form1->sbtn_newClick();
    }

    void trigger(const char* command) {
        QAction* item = Form1->item(QString::fromLatin1(command));
        ASSERT_NE(item, nullptr) << command;
        item->setEnabled(true);  // the controller type, unknown here, decides this elsewhere
        item->trigger();
    }

private:
    QTimer box_watch_, dialog_watch_;
};

QString first_with(const QList<shown_box>& boxes, const QString& part, bool* plain) {
    for (const shown_box& b : boxes)
        if (b.text.contains(part)) {
            *plain = b.format == Qt::PlainText;
            return b.text;
        }
    *plain = false;
    return QStringLiteral("(no box)");
}

}  // namespace

TEST_P(OutsideText, IsShownAsWrittenWhereverItIsNamed) {
    const QString name = GetParam().name;
    ASSERT_TRUE(QDir(dir.path()).mkpath("<b>"));
    const QString picture = dir.filePath("<b>/" + GetParam().file);
    ASSERT_TRUE(testsupport::writeFile(picture, "not there when sent"));
    const QString project = dir.filePath("hostile.led");
    write_project(name, picture, project);
    // The picture goes: sending names it as a file that cannot be read.
    ASSERT_TRUE(QFile::remove(picture));

    Form1->choose_file = [&](file_dialog) { return project; };
    trigger("btn_open");
    Form1->choose_file = nullptr;
    auto* tree = created_window_as<TForm2>(QStringLiteral("TForm2"));
    ASSERT_NE(tree, nullptr);
    QTreeWidget* tv = Form1->tree_view();
    ASSERT_EQ(tv->topLevelItem(0)->childCount(), 1) << "the project did not open";
    tree->select_first_node();
    tree->tv1Change();

    // Sent: the progress window names the program, a box and the log the
    // picture; the sending dialog lists the program and tries the line.
    trigger("btn_send");
    // Saved for USB: the dialog's parameter hint names the controller type.
    trigger("btn_usb");
    // A region past the screen's edge, as a project made for a wider screen
    // has it: Send refuses, naming the program and the region.
    screen_struct* s = current_screen();
    s->play_list->current_program->current_region->Panel_Left = s->play_list->card.Screen_Width;
    trigger("btn_send");
    // A new subtitle region (in a new program) makes its document in the
    // program's folder; a new text document would go there too.
    tree->select_first_node();
    tree->tv1Change();
    ASSERT_TRUE(Form1->add_region_ui(REGION_SUBTITLE));
    const int added = s->play_list->current_program_index;
    const window_struct* subtitle = s->play_list->current_program->current_region;
    const QString subtitle_document =
        subtitle->file_count > 0 ? subtitle->first_file->path.str() : QStringLiteral("(no document)");
    const QString numbers = QString::number(added) + QStringLiteral("_0");

    auto* panel = created_window_as<TForm3>(QStringLiteral("TForm3"));
    ASSERT_NE(panel, nullptr);
    QString log_line = QStringLiteral("(no line)");
    for (int i = 0; i < Form5->line_count(); ++i)
        if (Form5->line_text(i).contains(picture)) log_line = Form5->line_text(i);
    bool refusal_plain = false, unreadable_plain = false;
    const QString refusal = first_with(boxes, QStringLiteral(u"超出显示屏范围"), &refusal_plain);
    const QString unreadable = first_with(boxes, QStringLiteral(u"以下文件无法打开"), &unreadable_plain);

    const struct {
        const char* place;
        shown_text shown;
        QString expected;  // the whole text, or the part that names
        bool whole;
    } places[] = {
        {"the refusal's box",
         {refusal, refusal_plain},
         QStringLiteral(u"[ %1 ] 的 [ %2 ] 超出显示屏范围,请重新修改!").arg(name, name),
         true},
        {"the box naming what could not be read",
         {unreadable, unreadable_plain},
         QStringLiteral(u"[ %1 ] 的 [ %2 ] 无法打开文件 %3").arg(name, name, picture),
         false},
        {"the message log", {log_line, true}, picture, false},
        {"the program's node", {tv->topLevelItem(0)->child(0)->text(0), true}, name, true},
        {"the region's node", {tv->topLevelItem(0)->child(0)->child(0)->text(0), true}, name, true},
        {"the summary's controller type", {panel->screen_summary(0), true}, name, true},
        {"the summary's link", {panel->screen_summary(2), true}, name, false},
        {"the progress window's program",
         label_text(Form6 ? Form6->findChild<QLabel*>(QStringLiteral("lbl_total")) : nullptr), name, true},
        {"the link status", label_text(Form1->stat1_panel[1]), name, false},
        {"the sending dialog's row", {send_rows.value(0, QStringLiteral("(no row)")), true}, name, false},
        // What a tool tip shows is read as Qt reads it: the name survives
        // only as written or escaped.
        {"the USB dialog's parameter hint", {usb_tip, true}, QStringLiteral(u"控制器型号: ") + name, false},
        {"the about box", label_text(Form11 ? Form11->findChild<QLabel*>(QStringLiteral("lbl_about")) : nullptr), name,
         true},
        {"the main window's title",
         {Form1->windowHandle() ? Form1->windowHandle()->title() : QString(), true},
         name,
         true},
        {"a new subtitle region's document",
         {subtitle_document, true},
         plat::programFile(QStringLiteral("doc/Subtitle_") + numbers + QStringLiteral(".rtf")),
         true},
        {"a new text document",
         {render::new_document_path(plat::programFile(QStringLiteral("doc/")), added), true},
         plat::programFile(QStringLiteral("doc/txt_") + numbers + QStringLiteral(".rvt")),
         true},
    };
    for (const auto& p : places) {
        SCOPED_TRACE(p.place);
        if (p.whole)
            EXPECT_EQ(p.shown.text.toStdString(), p.expected.toStdString());
        else
            EXPECT_TRUE(p.shown.text.contains(p.expected)) << p.shown.text.toStdString() << "\ndoes not hold\n"
                                                           << p.expected.toStdString();
        EXPECT_TRUE(p.shown.plain) << "taken for HTML";
    }
    // Nothing else took the name for HTML either.
    for (const shown_box& b : boxes) EXPECT_EQ(b.format, Qt::PlainText) << b.text.toStdString();
    for (QWidget* w : QApplication::allWidgets()) {
        if (auto* l = qobject_cast<QLabel*>(w); l && l->text().contains(name)) {
            EXPECT_EQ(l->textFormat(), Qt::PlainText) << l->objectName().toStdString();
        }
    }
    EXPECT_TRUE(dialogs.isEmpty()) << dialogs.join(' ').toStdString();
    EXPECT_TRUE(QFileInfo(subtitle_document).isFile()) << subtitle_document.toStdString();
}

INSTANTIATE_TEST_SUITE_P(HostileNames, OutsideText, ::testing::ValuesIn(kNames),
                         [](const ::testing::TestParamInfo<hostile_name>& info) {
                             return std::string("name") + std::to_string(info.index);
                         });

// Every label of every window (the attribute panel's pages made first) and
// of the input box shows its text as written: a label left to Qt's guess
// would take the next name from outside for HTML.
TEST_F(InstalledProgram, EveryLabelShowsItsTextAsWritten) {
    auto* panel = created_window_as<TForm3>(QStringLiteral("TForm3"));
    ASSERT_NE(panel, nullptr);
    for (int k = 0; k < kPageCount; ++k) panel->page(k);
    QStringList guessing;
    int labels = 0;
    const auto walk = [&] {
        for (QWidget* w : QApplication::allWidgets())
            // Qt's own tool tip label guesses; the tool tips it gets are escaped.
            if (auto* l = qobject_cast<QLabel*>(w); l && !l->inherits("QTipLabel")) {
                ++labels;
                if (l->textFormat() == Qt::PlainText) continue;
                QString path;
                for (const QObject* o = l; o; o = o->parent()) path.prepend(o->objectName() + '/');
                guessing << path;
            }
    };
    walk();
    QTimer reader;
    reader.setInterval(10);
    QObject::connect(&reader, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        walk();
        box->reject();
    });
    reader.start();
    QString typed;
    EXPECT_FALSE(input_box(Form1, QStringLiteral("Password..."), QStringLiteral("PleaseEnterThePassword"), kInputHidden,
                           &typed));
    EXPECT_GT(labels, 100);  // the windows were made
    EXPECT_TRUE(guessing.isEmpty()) << guessing.join('\n').toStdString();
}
