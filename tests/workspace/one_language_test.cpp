// With English chosen, every message the program puts together of its own
// is English, the system's reasons included: the boxes and log lines are
// provoked and read back. And every key the code reads is in both language
// files.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>

#include <csignal>

#include "fixture.h"
#include "link/terminal_db.h"
#include "model/Struct.h"
#include "model/package/project_package.h"
#include "model/save_failure.h"
#include "platform/file_failure.h"
#include "platform/profile.h"
#include "platform/zip/zip_archive.h"
#include "render/content_files.h"
#include "render/generation.h"
#include "render/render_messages.h"
#include "test_support.h"
#include "workspace/appconfig.h"
#include "workspace/stop_signals.h"
#include "workspace_doubles.h"

namespace {

const QRegularExpression kChinese(QStringLiteral("[\\x{3000}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));

class EnglishWindows : public WorkspaceTest {
protected:
    void SetUp() override {
        WorkspaceTest::SetUp();
        english_ = std::make_unique<IniLanguageFile>(QStringLiteral(LED_SOURCE_DIR "/data/lang/English.ini"));
        services().language_ini = english_.get();
        services().log = &log_;
        services().prj_tmp_path = folder() + "prj_tmp/";
    }
    void TearDown() override {
        render::clear_files_not_written();
        destroy_media_edt();
        WorkspaceTest::TearDown();
    }
    // The last box shown, or the last line logged.
    QString last_box() const { return notifier_.messages.value(notifier_.messages.size() - 1); }
    QString last_line() const { return log_.lines.isEmpty() ? QString() : log_.lines.last().text; }

    std::unique_ptr<IniLanguageFile> english_;
    RecordingLog log_;
};

}  // namespace

TEST_F(EnglishWindows, TheProgramsOwnMessagesAreEnglish) {
    // After Preview: a picture that is no picture, and one that is gone.
    ensure_media_edt();
    screen_struct* screen = current_screen();
    ASSERT_TRUE(add_program(screen));
    screen->play_list->current_program->Program_Name = QStringLiteral("P");
    ASSERT_TRUE(add_window(screen, REGION_IMAGE_TEXT));
    window_struct& region = *screen->play_list->current_program->current_region;
    region.Panel_Name = QStringLiteral("R");
    ASSERT_TRUE(testsupport::writeFile(folder() + "bad.png", "no picture"));
    render::note_content_not_written(region, folder() + "bad.png");
    render::note_content_not_written(region, folder() + "gone.png");
    render::tell_files_not_written();
    EXPECT_EQ(last_box(),
              QStringLiteral("These files cannot be read; the programs will not show their content:\n"
                             "[ P ] [ R ]: cannot open the file %1bad.png: it is no picture that can be read\n"
                             "[ P ] [ R ]: cannot open the file %1gone.png: No such file or directory")
                  .arg(folder()));

    // A package refused for an entry that would leave the work folder.
    const QString package = folder() + "evil.lez";
    {
        plat::ZipWriter zip;
        ASSERT_TRUE(zip.create(package));
        zip.setPassword(package_password());
        ASSERT_TRUE(zip.addData("../evil.txt", "x"));
        ASSERT_TRUE(zip.addData("media.led", "<Media Version=\"1.0.0\"/>"));
        ASSERT_TRUE(zip.close());
    }
    import_package_command(package);
    EXPECT_EQ(last_box(), QStringLiteral("Wrong format or damaged file!\n%1: the entry ../evil.txt would be written "
                                         "outside the work folder")
                              .arg(package));
    EXPECT_EQ(last_line(), last_box());

    // A "config.cfg" too large to be read, and a setting that cannot be written to it.
    ASSERT_TRUE(testsupport::writeFile(ws::config_path(), QByteArray(plat::IniFile::kSizeLimit + 1, ';')));
    EXPECT_EQ(ws::config_refusal_text(),
              QStringLiteral("The configuration file %1 is larger than 4194304 bytes and was not read: the program "
                             "runs with the default settings and leaves the file as it is")
                  .arg(ws::config_path()));
    EXPECT_FALSE(write_setting(QStringLiteral("language"), QStringLiteral("English")));
    EXPECT_EQ(last_line(), QStringLiteral("Cannot save the settings: %1: larger than 4194304 bytes, it was not read "
                                          "and is left as it is")
                               .arg(ws::config_path()));

    // A terminal database that is no database.
    ASSERT_TRUE(testsupport::writeFile(folder() + "dtu.db", "no database"));
    {
        terminal_database db;
        EXPECT_FALSE(db.open(folder() + "dtu.db"));
    }
    EXPECT_TRUE(last_line().startsWith(QStringLiteral("The terminal database %1dtu.db is left unread: ").arg(folder())))
        << last_line().toStdString();

    // A question asked once the system stops the program: nobody answers.
    QWidget window;
    ASSERT_TRUE(catch_stop_signals());
    ::raise(SIGTERM);
    ASSERT_TRUE(close_window_on_stop_signals(&window));
    ASSERT_TRUE(QTest::qWaitFor([] { return stop_signal_received(); }, 10000));
    EXPECT_FALSE(services().notifier->confirm(QStringLiteral("Go on?")));
    EXPECT_EQ(last_line(), QStringLiteral("Go on?\n(the program is stopping and nobody answers: \"No\")"));

    for (const QString& text : notifier_.messages) EXPECT_FALSE(text.contains(kChinese)) << text.toStdString();
    for (const LogLine& line : log_.lines) EXPECT_FALSE(line.text.contains(kChinese)) << line.text.toStdString();
}

// The keys the code reads with a text of its own beside them: each is in
// both language files, so that neither language shows the other's text.
TEST(LanguageFiles, HoldEveryKeyTheProgramReads) {
    const QList<QRegularExpression> uses = {
        // constexpr message_text kName{"Key", ...}
        QRegularExpression(QStringLiteral("message_text\\s+\\w+\\s*\\{\\s*\"(?<key>\\w+)\"")),
        // language_text[_or]([lang, ]QStringLiteral("Section"), QStringLiteral("Key"), ...); a section
        // held in a variable is not followed
        QRegularExpression(
            QStringLiteral("language_text(?:_or)?\\((?:\\s*(?:lang|language\\.get\\(\\)),)?\\s*QStringLiteral\\(\""
                           "(?<section>\\w+)\"\\),\\s*QStringLiteral\\(\"(?<key>[^\"]+)\"\\)")),
    };
    QStringList used;
    for (QDirIterator it(QStringLiteral(LED_SOURCE_DIR "/src"), {"*.cpp", "*.h"}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString source = QString::fromUtf8(testsupport::readFile(it.next()));
        for (const QRegularExpression& use : uses)
            for (auto m = use.globalMatch(source); m.hasNext();) {
                const QRegularExpressionMatch found = m.next();
                const QString section = found.captured("section");
                used << (section.isEmpty() ? QStringLiteral("Message") : section) + '/' + found.captured("key");
            }
    }
    for (int code = 1; code < 200; ++code)
        if (const plat::SystemReason* r = plat::find_system_reason(code))
            used << "Reason/" + QString::fromLatin1(r->key);
    used.removeDuplicates();
    ASSERT_GT(used.size(), 50);

    for (const char* file : {"English.ini", "Chinese.ini"}) {
        const plat::IniFile lang(QStringLiteral(LED_SOURCE_DIR "/data/lang/") + file);
        QStringList missing;
        for (const QString& use : used) {
            const QString section = use.section('/', 0, 0), key = use.section('/', 1);
            if (lang.readString(section, key, QStringLiteral("\x01")) == QStringLiteral("\x01")) missing << use;
        }
        EXPECT_TRUE(missing.isEmpty()) << file << ": " << missing.join(' ').toStdString();
    }
}
