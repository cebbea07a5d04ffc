// Every message the program puts together of its own is in the language of
// the windows, the system's reasons included: each box, log line or status
// text is provoked with English chosen and with Chinese chosen and read
// back. And every key the code reads is in both language files.
#include <QDirIterator>
#include <QFile>
#include <QMimeData>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QUdpSocket>
#include <QWidget>

#include <csignal>

#include "../link/firmware_fixture.h"
#include "fake_relay.h"
#include "fixture.h"
#include "link/dialogs/device_list.h"
#include "link/dialogs/search.h"
#include "link/net_config.h"
#include "link/relay_login.h"
#include "link/scan_files.h"
#include "link/screen_params.h"
#include "link/search_record.h"
#include "link/terminal_db.h"
#include "link/timer_switch.h"
#include "link/usb_update.h"
#include "model/Struct.h"
#include "model/list_ops.h"
#include "model/package/project_package.h"
#include "model/projectfile/project_file.h"
#include "model/save_failure.h"
#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/file_failure.h"
#include "platform/picture/picture_reader.h"
#include "platform/profile.h"
#include "platform/richtext/paste.h"
#include "platform/richtext/picture_reading.h"
#include "platform/richtext/rtf.h"
#include "platform/richtext/table_ops.h"
#include "platform/richtext/table_split.h"
#include "platform/richtext/text_document.h"
#include "platform/richtext/text_limits.h"
#include "platform/xls/spreadsheet.h"
#include "platform/zip/zip_archive.h"
#include "render/content_files.h"
#include "render/generation.h"
#include "render/program_file.h"
#include "render/render_messages.h"
#include "test_support.h"
#include "workspace/appconfig.h"
#include "workspace/program_start.h"
#include "workspace/stop_signals.h"
#include "workspace_doubles.h"

namespace {

// A text counts as Chinese when it holds one character from U+3000 to U+9FFF (CJK punctuation and
// ideographs) or from U+FF00 to U+FFEF (full-width forms).
const QRegularExpression kChinese(QStringLiteral("[\\x{3000}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));

// The Latin words of a text shown with the Chinese windows, once what came
// from outside is taken out (the given texts, then every token that holds a
// path's, a file name's, a code point's or a byte's sign): the acronyms the
// Chinese texts keep are no English.
QStringList english_words(QString text, const QStringList& outside) {
    // The given outside texts are removed first, so region names such as "[ P ]" or user names
    // never count as English words.
    for (const QString& o : outside) text.remove(o);
    // Any token holding '.', '/' or '+' is dropped, and so is any hex number. A token stops at
    // white space, ':', ',', brackets or quotes. In "picture 1 of /tmp/w/a.rtf: it has", the token
    // /tmp/w/a.rtf goes, while "picture" and "it" stay.
    static const QRegularExpression named(QStringLiteral("[^\\s:,()\\[\\]\"]*[./+][^\\s:,()\\[\\]\"]*|0x[0-9a-f]+"));
    text.remove(named);
    // Only runs of two or more Latin letters count as words, so a lone letter such as the "B" of
    // "( 10 B )" is never reported. The listed acronyms are allowed in Chinese texts.
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    static const QStringList kept = {"UDP", "RTF", "OEM", "KB", "MB", "GBK", "USB", "IP", "MAC"};
    QStringList words;
    for (auto m = word.globalMatch(text); m.hasNext();)
        if (const QString w = m.next().captured(); !kept.contains(w)) words << w;
    return words;
}

// Collects each management log line's text and drops its colour, so a relay login can be read back
// as plain lines.
class relay_lines : public relay_log {
public:
    QStringList lines;
    void add_manage_log(const QString& text, plat::WinColor) override { lines << text; }
};

// One message: how it is provoked (the text shown is given back) and its
// English, "%F" standing for the program folder (empty: the test checks the
// language alone). `outside` holds what in it came from outside.
struct provoked_message {
    // This name is passed to SCOPED_TRACE, so a failing expectation says which message it came
    // from.
    const char* name;
    std::function<QString()> provoke;
    QString english;
    // These strings are removed before looking for English words in the Chinese text, because they
    // come from the test's own data, not from the language files.
    QStringList outside = {};
};

class WindowLanguage : public WorkspaceTest {
protected:
    // The log is routed to log_, and render's temporary files go under the test folder. The link
    // context reads card_ and reports to status_. It also sees an adapter list that exists but is
    // empty (an optional holding an empty list, not an empty optional) and no serial ports.
    void SetUp() override {
        WorkspaceTest::SetUp();
        services().log = &log_;
        services().prj_tmp_path = folder() + "prj_tmp/";
        link_ = std::make_unique<link_context>();
        link_->card = [this] { return &card_; };
        link_->status = &status_;
        link_->timing = linktest::test_timing();
        link_->adapters = [] { return std::optional<QList<ledlink::adapter_entry>>(QList<ledlink::adapter_entry>()); };
        link_->serial_ports = [] { return QList<serial_port_entry>(); };
    }
    // The link is dropped first, while the services it reports to still exist. Then render's list
    // of unwritten files is cleared so that no note carries into the next test, and the editor
    // state is destroyed.
    void TearDown() override {
        link_.reset();
        render::clear_files_not_written();
        destroy_media_edt();
        WorkspaceTest::TearDown();
    }
    // The language file is read from the source tree. services().language_ini holds only a raw
    // pointer, so language_ owns the file and must live as long as the services use it.
    void choose(const char* language_file) {
        language_ = std::make_unique<IniLanguageFile>(QStringLiteral(LED_SOURCE_DIR "/data/lang/") + language_file);
        services().language_ini = language_.get();
    }
    // The last box shown, or the last line logged.
    QString last_box() const { return notifier_.messages.value(notifier_.messages.size() - 1); }
    // Gives an empty string when nothing has been logged, so a message that was never logged shows
    // up as an empty text.
    QString last_line() const { return log_.lines.isEmpty() ? QString() : log_.lines.last().text; }
    // A failed write is reported through EXPECT, so the case still runs and fails on its message
    // rather than stopping here.
    QString file(const QString& name, const QByteArray& bytes) {
        EXPECT_TRUE(testsupport::writeFile(folder() + name, bytes));
        return folder() + name;
    }

    // Provokes each message, in the order given (the stop signal's last: from
    // then on nobody answers), and hands each text to check.
    void provoke_each(const std::function<void(const provoked_message&, const QString&)>& check);

    std::unique_ptr<IniLanguageFile> language_;
    RecordingLog log_;
    control_card_struct card_;
    linktest::RecordingStatus status_;
    std::unique_ptr<link_context> link_;
    fake::FakeControllerHost host_;
};

class EnglishWindows : public WindowLanguage {};
class ChineseWindows : public WindowLanguage {};

// Each case's lambda returns the text it made appear, and check compares it with the language
// chosen by the fixture.
void WindowLanguage::provoke_each(const std::function<void(const provoked_message&, const QString&)>& check) {
    const QString fixtures = QStringLiteral(LED_SOURCE_DIR "/tests/fixtures/");
    // Why the workbook reader refuses the file.
    const auto workbook_refusal = [](const QString& path) {
        xls::Workbook book;
        QSignalSpy finished(&book, &xls::Workbook::finished);
        book.startOpen(path);
        EXPECT_TRUE(finished.wait(30000));
        return finished.value(0).value(1).toString();
    };
    // Network settings a controller takes; a row changes what it needs.
    const auto net_settings_taken = [&] {
        net_settings s = net_settings_from_card(card_);
        s.address = QStringLiteral("10.0.0.9");
        s.mask = QStringLiteral("255.0.0.0");
        s.gateway = QStringLiteral("10.0.0.1");
        return s;
    };
    // The order matters: later cases reuse the state earlier ones build. The first case creates
    // program P with region R, and the region cases that follow rely on those names for "[ P ] [ R
    // ]". Cases that bend a shared setting put it back.
    const QList<provoked_message> messages = {
        {"files unread after Preview",
         [&] {
             // Program and region get the names P and R, which every region message then shows as
             // "[ P ] [ R ]".
             ensure_media_edt();
             screen_struct* screen = current_screen();
             EXPECT_TRUE(add_program(screen));
             screen->play_list->current_program->Program_Name = QStringLiteral("P");
             EXPECT_TRUE(add_window(screen, REGION_IMAGE_TEXT));
             window_struct& region = *screen->play_list->current_program->current_region;
             region.Panel_Name = QStringLiteral("R");
             // Two notes go in: a file that exists but is no picture, and one that does not exist.
             // The cut RTF adds a third through the document's notes, and tell_files_not_written
             // shows all three in one box, one line each.
             render::note_content_not_written(region, file("bad.png", "no picture"));
             render::note_content_not_written(region, folder() + "gone.png");
             QTextDocument doc;
             const QString cut = file("cut.rtf", "{\\rtf1 cut");
             EXPECT_TRUE(richtext::loadRtfFile(&doc, cut));
             render::note_document_notes(region, &doc, cut);
             render::tell_files_not_written();
             return last_box();
         },
         "These files cannot be read; the programs will not show their content:\n"
         "[ P ] [ R ]: cannot open the file %Fbad.png: it is no picture that can be read\n"
         "[ P ] [ R ]: cannot open the file %Fgone.png: No such file or directory\n"
         "[ P ] [ R ]: %Fcut.rtf: the document is cut short (its groups do not close): it was read as far as it goes",
         {"[ P ]", "[ R ]"}},
        {"a region outside the screen",
         [&] {
             program_struct& program = *current_screen()->play_list->current_program;
             control_card_struct card = *current_control_card();
             // A left edge equal to the screen width puts the region's first column just past the
             // right edge. The edge is reset to 0 so that later cases see a region that fits.
             program.current_region->Panel_Left = card.Screen_Width;
             EXPECT_FALSE(render::program_can_be_written(program, card));
             program.current_region->Panel_Left = 0;
             return last_box();
         },
         "[ P ] [ R ] lies outside the screen; please change it!",
         {"[ P ]", "[ R ]"}},
        {"a screen too large for a play file",
         [&] {
             control_card_struct card = *current_control_card();
             // 70000 is above the 65535 pixels a side that the message states, while the height of
             // 32 is in range.
             card.Screen_Width = 70000;
             card.Screen_Height = 32;
             EXPECT_FALSE(render::program_can_be_written(*current_screen()->play_list->current_program, card));
             return last_box();
         },
         "The screen of 70000 x 32 pixels does not fit a play file (1 to 65535 pixels a side)"},
        {"a package entry outside the work folder",
         [&] {
             const QString package = folder() + "evil.lez";
             plat::ZipWriter zip;
             EXPECT_TRUE(zip.create(package));
             zip.setPassword(package_password());
             // The "../" entry would land one level above the work folder, so the import refuses
             // the whole package. The same text goes both to the log and to a box, which the
             // equality check confirms.
             EXPECT_TRUE(zip.addData("../evil.txt", "x"));
             EXPECT_TRUE(zip.addData("media.led", "<Media Version=\"1.0.0\"/>"));
             EXPECT_TRUE(zip.close());
             import_package_command(package);
             EXPECT_EQ(last_line(), last_box());
             return last_box();
         },
         "Wrong format or damaged file!\n%Fevil.lez: the entry ../evil.txt would be written outside the work folder"},
        {"a setting that would forge lines",
         [&] {
             // A newline in the value would start a new line in the config file, so the write is
             // refused.
             EXPECT_FALSE(write_setting(QStringLiteral("language"), QStringLiteral("a\nb")));
             return last_line();
         },
         "Cannot save the settings: %Fconfig.cfg: a name or value that would forge lines"},
        {"config.cfg too large to be read",
         [&] {
             // The file is one byte over IniFile::kSizeLimit, which the message shows as 4194304
             // bytes.
             file("config.cfg", QByteArray(plat::IniFile::kSizeLimit + 1, ';'));
             return ws::config_refusal_text();
         },
         "The configuration file %Fconfig.cfg is larger than 4194304 bytes and was not read: the program runs with "
         "the default settings and leaves the file as it is"},
        {"a setting not written to it",
         [&] {
             // The oversized config.cfg from the previous case is still present, so this write is
             // refused too. Removing the file afterwards lets later settings be written again.
             EXPECT_FALSE(write_setting(QStringLiteral("language"), QStringLiteral("English")));
             QFile::remove(folder() + "config.cfg");
             return last_line();
         },
         "Cannot save the settings: %Fconfig.cfg: larger than 4194304 bytes, it was not read and is left as it is"},
        {"a terminal database that is no database",
         [&] {
             // The English text is left empty, so only its language is checked. Its text holds the
             // names terminal and local_info, which are taken out before looking for English
             // words.
             terminal_database db;
             EXPECT_FALSE(db.open(file("dtu.db", "no database")));
             return last_line();
         },
         "",
         {"terminal", "local_info"}},
        {"a save never opened",
         [&] {
             // commit() on a file that was never opened fails, and error() holds the named reason.
             plat::AtomicFile never(folder() + "never.txt");
             EXPECT_FALSE(never.commit());
             return never.error();
         },
         "%Fnever.txt: the file is not open"},
        {"an archive without entries",
         [&] {
             // create() succeeds, but close() refuses to write an archive with no entries and
             // reports that through the same error string.
             plat::ZipWriter zip;
             QString error;
             EXPECT_TRUE(zip.create(folder() + "empty.zip", &error));
             EXPECT_FALSE(zip.close(&error));
             return error;
         },
         "%Fempty.zip: an archive without entries is not written"},
        {"a subtitle that is no subtitle document",
         [&] {
             QTextDocument doc;
             QString error;
             const QString path = file("words.doc", "words");
             // The load fails and gives only a bare reason. named_failure puts the path in front
             // of it, the same way the other file messages do.
             EXPECT_FALSE(render::load_subtitle_file(&doc, path, &error));
             return plat::named_failure(path, error);
         },
         "%Fwords.doc: not a subtitle document"},
        {"a file no region reads",
         [&] { return render::content_file_refusal(file("letter.docx", "PK\x03\x04"), false); },
         "%Fletter.docx: no picture or document a region reads (it reads .rvt, .rtf, .txt, .gif, .jpg, .png, .bmp, "
         ".ico and .tif files)"},
        {"a text file that is no text",
         [&] { return render::content_file_refusal(file("photo.txt", QByteArray("\xFF\xD8\xFF\xE0\0\x10", 6)), true); },
         "%Fphoto.txt: not a text document"},
        {"an RTF document that is none", [&] { return render::content_file_refusal(file("bad.rtf", "no rtf"), false); },
         "%Fbad.rtf: not an RTF document"},
        {"an RTF document cut short",
         [&] {
             QString told;
             // The cut RTF is still accepted (the refusal is empty), and its warning comes back
             // through told instead.
             EXPECT_TRUE(render::content_file_refusal(file("cut.rtf", "{\\rtf1 cut"), false, &told).isEmpty());
             return told;
         },
         "%Fcut.rtf: the document is cut short (its groups do not close): it was read as far as it goes"},
        {"a document of another program",
         [&] { return render::content_file_refusal(file("bad.rvt", "no rvt"), false); },
         "%Fbad.rvt: not a document of this program"},
        {"a document longer than the program opens",
         [&] {
             // One character over kMaxOpenCharacters, which the message gives as 262144.
             return render::content_file_refusal(file("long.txt", QByteArray(richtext::kMaxOpenCharacters + 1, 'a')),
                                                 false);
         },
         "%Flong.txt: More text than the program opens: at most 262144 characters"},
        {"a subtitle longer than a region can send",
         [&] {
             window_struct& region = *current_screen()->play_list->current_program->current_region;
             QTextDocument doc;
             // kMaxSubtitleCharacters + 1 is 8193 against a limit of 8192. The file name is only
             // used in the message, since the text is checked in the document.
             QTextCursor(&doc).insertText(QString(richtext::kMaxSubtitleCharacters + 1, QChar(u'a')));
             EXPECT_FALSE(
                 render::text_fits_region(region, folder() + "long.rtf", &doc, richtext::kMaxSubtitleCharacters));
             return last_box();
         },
         "[ P ] [ R ]: its file %Flong.rtf holds 8193 characters, more than the 8192 a region can send; the play "
         "files cannot be written!",
         {"[ P ]", "[ R ]"}},
        {"a byte of no character",
         [&] {
             QString text, error;
             // "a" is offset 0, so the byte that has no character in GBK is at offset 1.
             EXPECT_FALSE(plat::decodeText(QByteArray("a\xff"), QStringLiteral("GBK"), &text, &error));
             return error;
         },
         "Invalid byte 0xff at offset 1 in text of code page GBK"},
        {"a workbook with a password",
         [&] { return workbook_refusal(file("password.xls", testsupport::readFile(fixtures + "xls/password.xls"))); },
         "%Fpassword.xls: the workbook is protected by a password and cannot be read"},
        {"an .xlsx workbook named .xls",
         [&] { return workbook_refusal(file("book.xls", testsupport::readFile(fixtures + "xls/xlsx-named-xls.xls"))); },
         "%Fbook.xls: it is a zip archive (as an .xlsx workbook is), not an Excel 97-2003 workbook (.xls)",
         {"zip", "Excel"}},
        {"a cell split into no columns",
         [&] {
             richtext::TextDocument doc;
             QTextCursor cursor(&doc);
             QTextTable* table = cursor.insertTable(2, 2);
             QString error;
             // Splitting into 0 columns falls outside the 1 to 100 range the message states.
             EXPECT_FALSE(richtext::splitSelectedCells(cursor, table, {0, 0, 1, 1}, 0, 1, &error));
             return error;
         },
         "a cell splits into 1 to 100 columns and 1 to 500 rows"},
        {"a controller program cut short",
         [&] {
             // A program file of 100 blocks is cut to its first 2000 bytes, fewer than the
             // 2048-byte header the message names.
             const QString path = file("short.app", firmwaretest::program_file(0x21, 100).left(2000));
             return firmware::description_lines(
                        firmware::check_program_file(path, 0x21, firmware::update_kind::scrambled))
                 .join('\n');
         },
         "File size error!\n%Fshort.app: it holds 2000 bytes, fewer than the 2048 bytes of a controller program's "
         "header"},
        {"the question before a controller program update",
         [&] {
             const QString path = file("good.app", firmwaretest::program_file(0x21, 3 * 512 + 100));
             firmwaretest::recording_progress view;
             // Declining the question makes the update end as cancelled. The answer is set back to
             // yes so that later questions go ahead.
             notifier_.answer = false;
             const auto r = linktest::answer_of<firmware::download_result>([&](auto done) {
                 firmware::program_update(
                     *link_, firmware::update_kind::scrambled, path, 0x21, view, {},
                     [done](firmware::download_result r, const firmware::program_description&) { done(r); });
             });
             notifier_.answer = true;
             EXPECT_EQ(r, firmware::download_result::cancelled);
             // Its own lines: the file's description between them is the
             // controller's, in its words.
             const QStringList lines = last_box().split('\n');
             // Only the first and last lines are checked, because the lines between them describe
             // the file in the controller's own words. value() gives empty strings when the box
             // has fewer lines.
             return lines.value(0) + '\n' + lines.value(lines.size() - 1);
         },
         "The controller's program is about to be replaced by:\n"
         "Do not switch off or disconnect during the update. Go on?"},
        {"an empty font file",
         [&] {
             firmwaretest::recording_progress view;
             const auto r = linktest::answer_of<firmware::download_result>([&](auto done) {
                 // An empty file is refused before anything is sent, so no link to a controller is
                 // needed.
                 firmware::font_download(*link_, firmware::font_kind::ascii, file("empty.bin", {}), view, done);
             });
             EXPECT_EQ(r, firmware::download_result::refused);
             return last_box();
         },
         "%Fempty.bin: The font file is empty and was not sent!"},
        {"a command while the link is held",
         [&] {
             // While first holds the link, a second hold fails and evaluates false, and the busy
             // box is shown.
             link_hold first(*link_);
             link_hold second(*link_);
             EXPECT_FALSE(second);
             return last_box();
         },
         "Communicating, please wait..."},
        {"the sending dialog closed during a transfer",
         [&] {
             // Closing the dialog while its link is held leaves it visible and shows the box
             // asking to close it later.
             TForm9 send;
             link_hold transfer(send.link());
             send.show();
             send.close();
             EXPECT_TRUE(send.isVisible());
             return last_box();
         },
         "Communicating: please close the window later"},
        {"the sending dialog's lines, names holding placeholders",
         [&] {
             EXPECT_TRUE(linktest::link_to_fake_tcp(host_, *link_, card_));
             transfer_options options;
             options.work_folder = folder() + "tmp/";
             file("tmp/prg1/prg1.prz", QByteArray(10, 'b'));
             file("tmp/prg2/prg2.prz", QByteArray(ledlink::max_bundle_size + 1, 'b'));
             // The names hold %1, %L1 and markup to show that a name is never taken as a
             // placeholder or as rich text. The second bundle is one byte over
             // ledlink::max_bundle_size (131073 against 131072). Program 3's bundle was never
             // written, so it cannot be opened.
             const QList<send_row> rows = {{send_row_text("P%1<b>B</b>%2P%L1", 10)},
                                           {send_row_text("Q%2", ledlink::max_bundle_size + 1)},
                                           {send_row_text("R%L1", 0)}};
             linktest::RecordingView view;
             EXPECT_EQ(linktest::answer_of<transfer_result>(
                           [&](auto done) { run_program_transfer(*link_, rows, options, view, done); }),
                       transfer_result::done);
             // The view's lines carry their colour as a "black:" or "red:" prefix. The closing box
             // follows the last of them.
             return view.log.join('\n') + '\n' + last_box();
         },
         "black: Ready to send P%1<b>B</b>%2P%L1   ( 10 B )\n"
         "black: P%1<b>B</b>%2P%L1   ( 10 B ) sent successfully!\n"
         "black: Ready to send Q%2   ( 131073 B )\n"
         "red: Q%2   ( 131073 B ) was not sent: the program is too large!\n"
         "black: Ready to send R%L1   ( 0 B )\n"
         "red: Program 3 cannot be opened\n"
         "The program is larger than the program space (131072 bytes); please change it and send it again!",
         {"P%1<b>B</b>%2P%L1   ( 10 B )", "Q%2   ( 131073 B )", "R%L1   ( 0 B )", "black:", "red:"}},
        {"screen parameters sent",
         [&] {
             EXPECT_TRUE(linktest::answer_of<bool>([&](auto done) {
                 // A 64 x 32 block sent to the fake TCP controller that the previous case linked
                 // to.
                 screenparam::send_screen_params(*link_, screenparam::screen_param_block("S", 64, 32, 0, 0, 0), done);
             }));
             return last_box();
         },
         "Parameters sent successfully!"},
        {"the clock set",
         [&] {
             EXPECT_TRUE(linktest::answer_of<bool>([&](auto done) {
                 // Sending the clock succeeds against the fake controller, and only its
                 // confirmation box is checked.
                 screenparam::send_clock(*link_, QDateTime(QDate(2024, 5, 6), QTime(10, 0)), done);
             }));
             return last_box();
         },
         "Time corrected successfully!"},
        {"network parameters set",
         [&] {
             QByteArray block;
             // Builds the block from the consistent settings first, so the case fails on the build
             // if those settings are refused, before the send is tried.
             EXPECT_EQ(build_net_config_block(net_settings_taken(), &block).kind, net_config_fault::none);
             EXPECT_TRUE(linktest::answer_of<bool>([&](auto done) { send_net_config(*link_, block, done); }));
             return last_box();
         },
         "Network parameters set successfully!"},
        {"a font sent",
         [&] {
             firmwaretest::recording_progress view;
             EXPECT_EQ(linktest::answer_of<firmware::download_result>([&](auto done) {
                           firmware::font_download(*link_, firmware::font_kind::ascii,
                                                   file("font.bin", QByteArray(1025, 'f')), view, done);
                       }),
                       firmware::download_result::done);
             return last_box();
         },
         "Send complete!"},
        {"a font download without a file",
         [&] {
             firmwaretest::recording_progress view;
             EXPECT_EQ(linktest::answer_of<firmware::download_result>([&](auto done) {
                           firmware::font_download(*link_, firmware::font_kind::ascii, QString(), view, done);
                       }),
                       firmware::download_result::refused);
             return last_box();
         },
         "Please choose a file first"},
        {"a scan file that cannot be opened",
         [&] {
             // The "%1" in the path checks that a file name inside the message is never filled in
             // as a placeholder.
             EXPECT_EQ(linktest::answer_of<scanfile::scan_send_result>(
                           [&](auto done) { scanfile::send_scan_file(*link_, folder() + "zx/none%1.zx", done); }),
                       scanfile::scan_send_result::refused);
             return last_box();
         },
         "Cannot open the scan parameter file %Fzx/none%1.zx!"},
        {"a USB set without the controller's program",
         [&] {
             usbset::update_request request;
             request.drive.root = folder();
             request.firmware = true;
             request.firmware_file.path = folder() + "none.app";
             usbset::update_plan plan;
             EXPECT_FALSE(usbset::plan_update_set(request, card_, &plan));
             return last_box();
         },
         "The program file does not exist!\n%Fnone.app: No such file or directory"},
        {"a USB set whose bundle cannot be read",
         [&] {
             usbset::update_request request;
             request.drive.root = folder();
             request.programs = true;
             request.ticked_rows = {0};
             // The prg1 bundle is looked for under the work folder, and that folder does not
             // exist. Its "%1" stays as it is in the message.
             request.work_folder = folder() + "gone%1/";
             usbset::update_plan plan;
             EXPECT_FALSE(usbset::plan_update_set(request, card_, &plan));
             return last_box();
         },
         "Cannot open %Fgone%1/prg1/prg1.prz"},
        {"a controller address that is none",
         [&] {
             net_settings s = net_settings_taken();
             // 999 cannot be one byte of an IPv4 address.
             s.address = QStringLiteral("10.0.0.999");
             QByteArray block;
             return build_net_config_block(s, &block).message();
         },
         "This is not a valid IP address!"},
        {"a MAC address written wrongly",
         [&] {
             net_settings s = net_settings_taken();
             s.mac_given = true;
             // "00-11" holds two of the six parts a MAC address needs.
             s.mac = QStringLiteral("00-11");
             QByteArray block;
             return build_net_config_block(s, &block).message();
         },
         "The MAC address is not written correctly!"},
        {"a timer switch off before on",
         [&] {
             const timer_switch_slot kept = card_.timer_slots[0];
             // Slot 0 is marked in use with 600 and 500 as its times, which gives the refusal
             // shown. The slot is restored so that later timer checks see the card's own slots.
             card_.timer_slots[0] = {TIMER_SLOT_IN_USE, 600, 500, 0, {}};
             const QString text = check_timer_slots(card_).message();
             card_.timer_slots[0] = kept;
             return text;
         },
         "The switch-off time must be later than the switch-on time; please set it again"},
        {"a searched screen of no size",
         [&] {
             discovery::search_row row;
             // Eleven empty columns, with "0" and "32" in columns 3 and 4, which the message shows
             // as "[ 0 * 32 ]". The row is adopted into a copy of card_.
             row.columns = QStringList(11, QString());
             row.columns[3] = QStringLiteral("0");
             row.columns[4] = QStringLiteral("32");
             control_card_struct card = card_;
             return discovery::adopt_row(card, row).message();
         },
         "Wrong screen size [ 0 * 32 ]; nothing was set!"},
        {"a relay login refused",
         [&] {
             fake::FakeRelayServer server;
             fake::relay_script script;
             // The fake server answers with status 2, which makes the login end with the wrong
             // user name or password. The placeholders in the user, group, program and other texts
             // must come back unfilled.
             script.status = 2;
             script.groups = QStringLiteral("g%1");
             script.programs = QStringLiteral("p%2");
             script.other = QStringLiteral("o%L1");
             server.set_script(script);
             relay_connection relay;
             relay.server_ip = QStringLiteral("127.0.0.1");
             relay.port = server.listen(0);
             relay.user_name = QStringLiteral("u%1");
             relay.password = QStringLiteral("pw");
             relay.timing = link_->timing;
             relay_lines lines;
             EXPECT_FALSE(linktest::answer_of<bool>([&](auto done) { relay.server_login(lines, nullptr, done); }));
             return lines.lines.join('\n');
         },
         "Connected to the server : 127.0.0.1\nUser [ u%1 ]\nTerminal groups managed [ g%1 ]\n"
         "Program places managed [ p%2 ]\nOther information [ o%L1 ]\nWrong user name or password!",
         {"u%1", "g%1", "p%2", "o%L1"}},
        {"a relay server that is not there",
         [&] {
             // Listening on port 0 gets a free port. Closing the server at once leaves nothing
             // listening there, so the login gets no answer.
             QTcpServer probe;
             EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
             relay_connection relay;
             relay.server_ip = QStringLiteral("127.0.0.1");
             relay.port = probe.serverPort();
             probe.close();
             relay.user_name = QStringLiteral("u");
             relay.timing = link_->timing;
             relay_lines lines;
             EXPECT_FALSE(linktest::answer_of<bool>([&](auto done) { relay.server_login(lines, nullptr, done); }));
             return lines.lines.join('\n');
         },
         "The remote host does not answer"},
        {"a workbook of no known format",
         [&] { return workbook_refusal(file("cut.xls", testsupport::readFile(fixtures + "xls/damaged.xls"))); },
         "%Fcut.xls: the workbook is damaged or cut short"},
        {"a font download stopped",
         [&] {
             // Links to the fake controller again, since earlier cases may have changed the link.
             EXPECT_TRUE(linktest::link_to_fake_tcp(host_, *link_, card_));
             // The controller answers nothing: the download waits a second
             // after each block, and the stop comes in one of those waits.
             link_->timing.tcp_reply_wait_ms = 1000;
             firmwaretest::recording_progress view;
             QSignalSpy ended(link_.get(), &link_context::transfer_finished);
             const qsizetype before = host_.fake().frame_log().size();
             firmware::font_download(*link_, firmware::font_kind::ascii, file("font.bin", QByteArray(1500, 'f')), view,
                                     {});
             // The stop is sent only after the fake has logged a new frame, so the transfer is
             // known to be running when it is stopped.
             EXPECT_TRUE(QTest::qWaitFor([&] { return host_.fake().frame_log().size() > before; }, 30000));
             EXPECT_TRUE(link_->stop_transfer_and_wait());
             EXPECT_TRUE(ended.count() > 0 || ended.wait(30000));
             // The status bar's last text and the last log line must match, so the stop is told
             // the same way in both places.
             EXPECT_EQ(status_.texts.value(status_.texts.size() - 1), last_line());
             return last_line();
         },
         "Transfer stopped"},
        {"a scan file changed since it was listed",
         [&] {
             // 100 bytes of 'z', which the sender refuses as too short or with a wrong check.
             const QString path = file("zx/P10.zx", QByteArray(100, 'z'));
             const auto r = linktest::answer_of<scanfile::scan_send_result>(
                 [&](auto done) { scanfile::send_scan_file(*link_, path, done); });
             EXPECT_EQ(r, scanfile::scan_send_result::refused);
             return last_box();
         },
         "The scan parameter file %Fzx/P10.zx was changed (it is too short or its check is wrong) and was not sent!"},
        {"a USB set without a drive",
         [&] {
             usbset::update_plan plan;
             // An empty request names no drive, so planning is refused before anything else is
             // looked at.
             EXPECT_FALSE(usbset::plan_update_set({}, card_, &plan));
             return last_box();
         },
         "No USB device was found: please plug one in, refresh and choose it!"},
        {"a USB set whose scan parameters name no file",
         [&] {
             usbset::update_request request;
             request.drive.root = folder();
             request.scan = true;
             // A "../" in Screen_Type would reach outside the scan folder, so it is refused as a
             // file name.
             card_.Screen_Type = QStringLiteral("../P10");
             usbset::update_plan plan;
             EXPECT_FALSE(usbset::plan_update_set(request, card_, &plan));
             return last_box();
         },
         "The scan parameters [ ../P10 ] are no valid file name!"},
        {"a USB set whose folder is a file",
         [&] {
             usbset::update_request request;
             EXPECT_TRUE(QDir().mkpath(folder() + "drive"));
             // The drive's led folder is taken by a plain file, so planning passes but writing
             // cannot create the files beneath it. The drive check passed in always reports
             // mounted.
             request.drive = {folder() + "drive", "STICK", "vfat", usbset::device_of(folder() + "drive")};
             file("drive/led", "a file");
             usbset::update_plan plan;
             EXPECT_TRUE(usbset::plan_update_set(request, card_, &plan));
             EXPECT_FALSE(usbset::write_update_set(
                 plan, {}, [](const usbset::removable_drive&) { return usbset::drive_state::mounted; }));
             return last_box();
         },
         "Cannot create the file: %Fdrive/led: Not a directory"},
        {"a USB drive no longer there",
         [&] {
             usbset::update_request request;
             request.drive = {folder(), "STICK", "vfat", usbset::device_of(folder())};
             usbset::update_plan plan;
             EXPECT_TRUE(usbset::plan_update_set(request, card_, &plan));
             // Without a drive check, the default one finds the bare test folder no mounted
             // device, so nothing is written.
             EXPECT_FALSE(usbset::write_update_set(plan, {}));  // a bare folder
             return last_box();
         },
         "The USB device %F is no longer there (removed or not mounted): nothing was written!"},
        {"a USB drive removed while the set is written",
         [&] {
             usbset::update_request request;
             request.drive = {folder() + "stick", "STICK", "vfat", 0};
             EXPECT_TRUE(QDir().mkpath(request.drive.root));
             request.drive.device = usbset::device_of(request.drive.root);
             usbset::update_plan plan;
             EXPECT_TRUE(usbset::plan_update_set(request, card_, &plan));
             int looks = 0;
             // The first look reports mounted and every later one reports gone, which simulates
             // removing the drive between the start of the write and the next check.
             EXPECT_FALSE(usbset::write_update_set(plan, {}, [&](const usbset::removable_drive&) {
                 return ++looks == 1 ? usbset::drive_state::mounted : usbset::drive_state::gone;
             }));
             return last_box();
         },
         "The USB device %Fstick was removed while the files were written: the set on it may not be complete!",
         {"stick"}},
        {"an empty controller program for a USB set",
         [&] {
             usbset::chosen_program chosen;
             // An empty controller program file is refused as a file size error.
             EXPECT_FALSE(usbset::choose_program(file("empty.app", {}), &chosen));
             return last_box();
         },
         "File size error!\n%Fempty.app: the file is empty"},
        {"a timer switch out of the day",
         [&] {
             // 5000 lies outside 00:00 to 23:59, so slot 1 fails the range check.
             card_.timer_slots[1] = {0, 5000, 500, 0, {}};
             return check_timer_slots(card_).message();
         },
         "The time is out of range (00:00-23:59); please set it again"},
        {"a controller port out of range",
         [&] {
             net_settings s;
             s.dhcp = true;
             // With DHCP on, the address fields are not the point. Port 70000 is above 65535, and
             // the message states the range.
             s.port = QStringLiteral("70000");
             QByteArray block;
             return build_net_config_block(s, &block).message();
         },
         "The port number is out of range (0-65535)!"},
        {"a relay login name too long",
         [&] {
             relay_connection relay;
             // 40 characters against the 31 allowed. The login is refused before any connection,
             // so the first line is the refusal.
             relay.user_name = QString(40, 'u');
             relay_lines lines;
             relay.server_login(lines, nullptr, {});
             return lines.lines.value(0);
         },
         "The user name and the password may hold at most 31 characters!"},
        {"search replies that cannot be received",
         [&] {
             // Another socket already holds the port, so the search dialog cannot bind it to
             // receive replies. The English text is left empty, and only the ": UDP <port>" ending
             // is checked.
             QUdpSocket taken;
             EXPECT_TRUE(taken.bind(QHostAddress::LocalHost, 0));
             TForm14 search;
             link_->adapters = [] {
                 return std::optional<QList<ledlink::adapter_entry>>(
                     {{6, QStringLiteral("127.0.0.1"), QStringLiteral("255.0.0.0")}});
             };
             search.set_card(&card_);
             search.set_link(link_.get());
             search.set_listen_address(QHostAddress::LocalHost, taken.localPort());
             search.show();
             search.close();
             EXPECT_TRUE(last_box().endsWith(QStringLiteral(": UDP %1").arg(taken.localPort())))
                 << last_box().toStdString();
             return last_box();
         },
         ""},
        {"a pasted picture beyond the limits",
         [&] {
             QMimeData data;
             // Each side, 12000, is under 16384, but 12000 × 12000 = 144000000 pixels is more than
             // 67108864 in all. No document is made, and refusal holds the reason.
             data.setData(QStringLiteral("image/png"), testsupport::blankPng(QSize(12000, 12000)));
             richtext::PasteRules rules;
             rules.target = richtext::PasteTarget::Editor;
             QString refusal;
             EXPECT_EQ(richtext::pastedDocument(data, rules, &refusal), nullptr);
             return refusal;
         },
         "the pasted picture: it has 12000 x 12000 pixels, more than a document's picture may have (16384 pixels "
         "a side, 67108864 pixels in all)"},
        {"a document's picture beyond the limits",
         [&] {
             richtext::TextDocument doc;
             // The same oversized PNG is embedded in an RTF picture group as hex. It is numbered
             // as picture 1 of the named file.
             EXPECT_TRUE(richtext::readRtf(&doc, "{\\rtf1{\\pict\\pngblip " +
                                                     testsupport::blankPng(QSize(12000, 12000)).toHex() + "}\\par}"));
             return richtext::pictureRefusals(&doc, folder() + "a.rtf").join('\n');
         },
         "picture 1 of %Fa.rtf: it has 12000 x 12000 pixels, more than a document's picture may have (16384 "
         "pixels a side, 67108864 pixels in all)"},
        {"a program added after another",
         [&] {
             // Starts from a fresh editor. With room for 8 regions, the second add_program logs
             // the message that a program was added after the current one.
             destroy_media_edt();
             ensure_media_edt();
             screen_struct* screen = current_screen();
             screen->max_regions = 8;
             EXPECT_TRUE(add_program(screen));
             EXPECT_TRUE(add_program(screen));
             return last_line();
         },
         "A new program was added after the current one!"},
        {"a file for a program without regions",
         [&] {
             // The program just added has no region, so a file cannot be added to it.
             EXPECT_FALSE(add_file(current_screen(), file("a.bmp", "x")));
             return last_line();
         },
         "Please create a region first!"},
        {"a region deleted where there is none",
         [&] {
             EXPECT_FALSE(delete_window(current_screen()));
             return last_line();
         },
         "There is no region to delete!"},
        {"a program more than the screen takes",
         [&] {
             screen_struct* screen = current_screen();
             const int most = screen->max_programs;
             // Setting the maximum to the current count makes the next add fail. The old maximum
             // is restored afterwards.
             screen->max_programs = screen->play_list->program_count;
             EXPECT_FALSE(add_program(screen));
             screen->max_programs = most;
             return last_line();
         },
         "The number of programs has reached its maximum!"},
        {"a file more than a region takes",
         [&] {
             screen_struct* screen = current_screen();
             EXPECT_TRUE(add_window(screen, REGION_IMAGE_TEXT));
             const int most = screen->max_files;
             // A maximum of 0 refuses the first file in the new region.
             screen->max_files = 0;
             EXPECT_FALSE(add_file(screen, file("a.bmp", "x")));
             screen->max_files = most;
             return last_line();
         },
         "The number of files has reached its maximum!"},
        {"a file deleted where there is none",
         [&] {
             EXPECT_FALSE(delete_file(current_screen()));
             return last_line();
         },
         "There is no file to delete!"},
        {"overlapping regions, names holding placeholders",
         [&] {
             screen_struct* screen = current_screen();
             program_struct& program = *screen->play_list->current_program;
             program.Program_Name = QStringLiteral("P%1");
             program.current_region->Panel_Name = QStringLiteral("A%2");
             EXPECT_TRUE(add_window(screen, REGION_IMAGE_TEXT));
             program.current_region->Panel_Name = QStringLiteral("B%L1");
             // Both regions are placed at 0,0 with a size of 16 × 16, so they cover the same area.
             // The placeholders in all three names must come back unfilled.
             for (window_struct* w : {program.first_region, program.current_region}) {
                 w->Panel_Left = w->Panel_Top = 0;
                 w->Panel_Width = w->Panel_Height = 16;
             }
             EXPECT_TRUE(check_region_overlap(screen->play_list));
             return last_box();
         },
         "[ P%1 ]: [ A%2 ] and [ B%L1 ] overlap; please change them!",
         {"P%1", "A%2", "B%L1"}},
        {"a project of another version",
         [&] {
             // The bytes are read as if they came from old.led, and the version 1.0 they declare
             // is not accepted.
             open_project_bytes(*current_screen(), "<Media Version=\"1.0\"/>", folder() + "old.led");
             return last_box();
         },
         "The version of the project is not recognised"},
        {"an error nobody expected",
         [&] {
             // A std::bad_alloc that nothing catches makes run_reporting_escapes return 1 and log
             // the system's reason in the chosen language.
             EXPECT_EQ(run_reporting_escapes([]() -> int { throw std::bad_alloc(); }), 1);
             return last_line();
         },
         "The program stops after an error it did not expect: Cannot allocate memory"},
    };
    for (const provoked_message& m : messages) {
        SCOPED_TRACE(m.name);
        // Each case runs in list order, and check sees its text at once, before the next case
        // changes the shared state.
        check(m, m.provoke());
    }

    // A question asked once the system stops the program: nobody answers.
    QWidget window;
    // The stop handlers are installed before SIGTERM is raised, so the signal is caught rather
    // than ending the test run.
    ASSERT_TRUE(catch_stop_signals());
    ::raise(SIGTERM);
    ASSERT_TRUE(close_window_on_stop_signals(&window));
    ASSERT_TRUE(QTest::qWaitFor([] { return stop_signal_received(); }, 10000));
    // Once the stop has been received, confirm answers false without asking, and the log line gets
    // the note about nobody answering.
    EXPECT_FALSE(services().notifier->confirm(QStringLiteral("?")));
    check({"nobody answers", nullptr, "?\n(the program is stopping and nobody answers: \"No\")"}, last_line());
}

}  // namespace

TEST_F(EnglishWindows, TheProgramsOwnMessagesAreEnglish) {
    choose("English.ini");
    provoke_each([this](const provoked_message& m, const QString& shown) {
        if (!m.english.isEmpty()) {
            // "%F" stands for the test folder, which the expected English leaves out because the
            // folder differs between runs.
            EXPECT_EQ(shown.toStdString(), QString(m.english).replace("%F", folder()).toStdString());
        }
        EXPECT_FALSE(shown.isEmpty());
        // Every text, the ones without an exact English, must still hold no Chinese character.
        EXPECT_FALSE(shown.contains(kChinese)) << shown.toStdString();
    });
    // Every line logged during the run is checked, also those no case read back.
    for (const LogLine& line : log_.lines) EXPECT_FALSE(line.text.contains(kChinese)) << line.text.toStdString();
}

TEST_F(ChineseWindows, TheProgramsOwnMessagesAreChinese) {
    choose("Chinese.ini");
    provoke_each([this](const provoked_message& m, const QString& shown) {
        EXPECT_TRUE(shown.contains(kChinese)) << shown.toStdString();
        // The test folder is added to the outside texts, so the Latin letters of its path are
        // never counted as English.
        EXPECT_EQ(english_words(shown, QStringList(m.outside) << folder()).join(' ').toStdString(), "")
            << shown.toStdString();
    });
}

// The keys the code reads with a text of its own beside them: each is in
// both language files, so that neither language shows the other's text.
TEST(LanguageFiles, HoldEveryKeyTheProgramReads) {
    // The three patterns find where the code reads a key with its own text beside it. The first
    // two capture key, and the second also captures section.
    const QList<QRegularExpression> uses = {
        // constexpr message_text kName{"Key", ...}
        QRegularExpression(QStringLiteral("message_text\\s+\\w+\\s*\\{\\s*\"(?<key>\\w+)\"")),
        // language_text[_or]([lang, ]QStringLiteral("Section"), QStringLiteral("Key"), ...); a section
        // held in a variable is not followed
        QRegularExpression(
            QStringLiteral("language_text(?:_or)?\\((?:\\s*(?:lang|language\\.get\\(\\)),)?\\s*QStringLiteral\\(\""
                           "(?<section>\\w+)\"\\),\\s*QStringLiteral\\(\"(?<key>[^\"]+)\"\\)")),
        // plat::picture_text("Key", ...): section "Picture"
        QRegularExpression(QStringLiteral("picture_text\\(\\s*\"(?<key>\\w+)\"")),
    };
    QStringList used;
    for (QDirIterator it(QStringLiteral(LED_SOURCE_DIR "/src"), {"*.cpp", "*.h"}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString source = QString::fromUtf8(testsupport::readFile(it.next()));
        for (int u = 0; u < uses.size(); ++u)
            for (auto m = uses[u].globalMatch(source); m.hasNext();) {
                const QRegularExpressionMatch found = m.next();
                // Pattern 2 (picture_text) always reads the Picture section. A match with no
                // section, such as message_text, counts as Message.
                const QString section = u == 2 ? QStringLiteral("Picture") : found.captured("section");
                used << (section.isEmpty() ? QStringLiteral("Message") : section) + '/' + found.captured("key");
            }
    }
    // Each system reason's key belongs to the Reason section, and so does SystemError.
    for (const plat::SystemReason& r : plat::system_reasons()) used << "Reason/" + QString::fromLatin1(r.key);
    used << QStringLiteral("Reason/SystemError");
    used.removeDuplicates();
    // More than 50 keys must be found, so the check fails if the patterns stop matching the code.
    ASSERT_GT(used.size(), 50);

    for (const char* file : {"English.ini", "Chinese.ini"}) {
        const plat::IniFile lang(QStringLiteral(LED_SOURCE_DIR "/data/lang/") + file);
        QStringList missing;
        for (const QString& use : used) {
            const QString section = use.section('/', 0, 0), key = use.section('/', 1);
            // "\x01" is a default that no key in the files holds, so getting it back means the key
            // is missing.
            if (lang.readString(section, key, QStringLiteral("\x01")) == QStringLiteral("\x01")) missing << use;
        }
        EXPECT_TRUE(missing.isEmpty()) << file << ": " << missing.join(' ').toStdString();
    }
}
