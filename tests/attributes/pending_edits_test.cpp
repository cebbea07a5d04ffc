// Subtitle edits typed into the panel and never left by the focus reach
// their file before every command that reads the files: Send (the sent
// bundle holds the edit), Save, and closing the main window, which is also
// what a stop signal from the system does.
#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include "attributes/attribute.h"
#include "fixture.h"
#include "link/dialogs/device_list.h"
#include "model/Struct.h"
#include "platform/richtext/rtf.h"
#include "test_support.h"
#include "workspace/mainform.h"
#include "workspace/window_table.h"

using testsupport::readFile;

namespace {

class PendingEdits : public RegisteredPanel {
protected:
    TForm3* panel = nullptr;

    void SetUp() override {
        RegisteredPanel::SetUp();
        ensure_media_edt();
        panel = created_window_as<TForm3>(QStringLiteral("TForm3"));
        ASSERT_NE(panel, nullptr);
        Form1->sbtn_programClick();
        ASSERT_TRUE(Form1->add_region_ui(REGION_SUBTITLE));
        ASSERT_EQ(panel->page_index(), 4);
    }
    QString document() { return dir.path() + "/doc/Subtitle_0_0.rtf"; }
    void type(const QString& text) {
        auto* editor = panel->findChild<QTextEdit*>(QStringLiteral("redt_single"));
        editor->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor, text);
    }
    QString saved_text() {
        QTextDocument doc;
        EXPECT_TRUE(richtext::loadRtfFile(&doc, document()));
        return doc.toPlainText();
    }
};

TEST_F(PendingEdits, SendSaveAndCloseWriteTheEditFirst) {
    ASSERT_TRUE(QFile::exists(document()));
    type("Q");
    ASSERT_EQ(saved_text(), QString());

    auto* dialog = created_window_as<TForm9>(QStringLiteral("TForm9"));
    QTimer watch;  // closes the sending dialog once it shows
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [dialog] {
        if (dialog->isVisible()) dialog->close();
    });
    watch.start();
    Form1->sbtn_sendClick();
    watch.stop();
    EXPECT_EQ(saved_text(), "Q");
    // The bundle carries the character record of "Q".
    const QByteArray bundle = readFile(dir.path() + "/tmp/prg1/prg1.prz");
    EXPECT_TRUE(bundle.contains(QByteArray::fromHex("AA5100"))) << bundle.size();

    type("R");
    Form1->choose_file = [this](file_dialog) { return dir.path() + "/saved.led"; };
    Form1->sbtn_saveClick();
    EXPECT_EQ(saved_text(), "QR");
    EXPECT_TRUE(QFile::exists(dir.path() + "/saved.led"));

    type("S");
    Form1->close();  // what the stop signals do
    EXPECT_EQ(saved_text(), "QRS");
}

}  // namespace
