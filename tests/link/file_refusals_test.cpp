// Every refusal of a controller program or a font names the file and the
// reason in the window's language (the built-in Chinese, and each language
// file), through the real dialogs: a program chosen in the USB dialog and
// in the program dialog, and the sends of the program dialog, where a file
// changed after its choice goes out as no frame at all and one cut short or
// rewritten while it is sent says so.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <sys/stat.h>

#include "dialog_fixtures.h"
#include "workspace_doubles.h"

using dialogtest::FirmwareDialog;
using dialogtest::UsbDialog;
using firmwaretest::program_file;
using testsupport::control;
using testsupport::writeFile;

namespace {

struct language {
    const char* file;  // under data/lang; none: the program's own Chinese
    bool english;
};
const language languages[] = {{nullptr, false}, {"Chinese.ini", false}, {"English.ini", true}};

// Chooses the language for the scope.
class in_language {
public:
    explicit in_language(const language& l) {
        if (l.file) file_ = std::make_unique<IniLanguageFile>(QStringLiteral(LED_SOURCE_DIR "/data/lang/") + l.file);
        services().language_ini = file_.get();
    }
    ~in_language() { services().language_ini = nullptr; }

private:
    std::unique_ptr<IniLanguageFile> file_;
};

// A file made in `dir` under its name, and what is told of it, "%P" standing
// for its path.
struct refusal_row {
    const char* name;
    std::function<void(const QString& path)> make;
    QString chinese, english;
    QString told(const language& l, const QString& path) const {
        return QString(l.english ? english : chinese).replace("%P", path);
    }
};

void contents(const QString& path, const QByteArray& bytes) { ASSERT_TRUE(writeFile(path, bytes)); }

// Check byte 0x5A where the other bytes give 0x21 (the type code).
QByteArray wrong_check_byte() {
    QByteArray f(2048 + 100, '\0');
    f[9] = char(0x5A);
    f[20] = char(0x21);
    return f;
}

const QList<refusal_row> program_refusals = {
    {"empty.app", [](const QString& p) { contents(p, {}); }, QStringLiteral(u"文件大小错误!\n%P: 文件为空"),
     "File size error!\n%P: the file is empty"},
    {"short.app", [](const QString& p) { contents(p, firmwaretest::xor_checked(QByteArray(100, 'x'))); },
     QStringLiteral(u"文件大小错误!\n%P: 文件只有 100 字节, 不足控制卡程序头的 2048 字节"),
     "File size error!\n%P: it holds 100 bytes, fewer than the 2048 bytes of a controller program's header"},
    {"huge.app", [](const QString& p) { firmwaretest::sparse_file(p); },
     QStringLiteral(u"文件大小错误!\n%P: 文件有 42949672960 字节, 超过升级所能传送的 67110911 字节"),
     "File size error!\n%P: it holds 42949672960 bytes, more than the 67110911 bytes an update can carry"},
    {"check.app", [](const QString& p) { contents(p, wrong_check_byte()); },
     QStringLiteral(u"File Type Error!\n%P: 校验字节(第 9 字节)为 0x5A, 其余字节的异或为 0x21"),
     "File Type Error!\n%P: its check byte (byte 9) is 0x5A, its other bytes give 0x21"},
    {"pipe.app", [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); },
     QStringLiteral(u"Error!\n%P: 不是普通文件(管道、设备或套接字)"),
     "Error!\n%P: Not a regular file (a pipe, a device or a socket)"},
    {"gone.app", [](const QString&) {}, QStringLiteral(u"Error!\n%P: 文件或文件夹不存在"),
     "Error!\n%P: No such file or directory"},
};

// Each file made in the folder, then chosen in each language by `choose`,
// which gives what was shown.
void choose_each(const QString& folder, const std::function<QString(const QString& path)>& choose) {
    for (const refusal_row& r : program_refusals) {
        const QString path = QDir(folder).filePath(r.name);
        r.make(path);
        for (const language& l : languages) {
            SCOPED_TRACE(std::string(r.name) + " " + (l.file ? l.file : "built in"));
            const in_language chosen(l);
            QString told;
            testsupport::within_deadline("choosing the program", [&] { told = choose(path); });
            EXPECT_EQ(told.toStdString(), r.told(l, path).toStdString());
        }
    }
}

}  // namespace

TEST_F(UsbDialog, AProgramRefusedAtItsChoiceIsNamedWithTheReason) {
    form.show();
    control<QCheckBox>(&form, "chk_update_firmware")->click();
    auto* shown = control<QLineEdit>(&form, "edt_firmware");
    choose_each(program.path(), [&](const QString& path) {
        next_choice = path;
        notifier.boxes.clear();
        control<QPushButton>(&form, "btn_firmware")->click();
        EXPECT_TRUE(shown->text().isEmpty());
        return notifier.boxes.join('|');
    });
}

TEST_F(FirmwareDialog, AProgramRefusedAtItsChoiceIsNamedWithTheReason) {
    auto* update = control<QPushButton>(&form, "btn_update");
    choose_each(dir.path(), [&](const QString& path) {
        next_choice = path;
        asker.boxes.clear();
        control<QToolButton>(&form, "btn_open")->click();
        EXPECT_FALSE(update->isEnabled());
        // A file that cannot be read is told in a box, any other in the description.
        return asker.boxes.isEmpty() ? dialogtest::lines_of(&form, "redt_info").join('\n') : asker.boxes.join('|');
    });
}

// Between the choice and the send the file was rewritten in place, or
// another moved onto its name: refused, named, before the link opens, so
// the controller receives no frame of the other file. A touch alone holds
// the same bytes and goes out.
TEST_F(FirmwareDialog, AFileChangedAfterItsChoiceSendsNoFrame) {
    use_serial();
    const QByteArray program = program_file(0x21, 3 * 512 + 100, 1);
    const QByteArray other = program_file(0x21, 3 * 512 + 100, 2);
    const QString app = file("a.app", program), font = file("a.bin", QByteArray(700, 'f'));
    const struct {
        const char* what;
        std::function<void(const QString& path, const QByteArray& bytes)> change;
    } changes[] = {
        {"rewritten in place", [](const QString& p, const QByteArray& b) { contents(p, b); }},
        {"moved over",
         [](const QString& p, const QByteArray& b) {
             contents(p + ".new", b);
             ASSERT_TRUE(::rename(QFile::encodeName(p + ".new").constData(), QFile::encodeName(p).constData()) == 0);
         }},
    };
    const struct {
        const char* what;
        QString path;
        QByteArray bytes, other;
        const char *choose, *send;
    } sends[] = {
        {"program", app, program, other, "btn_open", "btn_spi_flash"},
        {"font", font, QByteArray(700, 'f'), QByteArray(700, 'g'), "btn_zk_gb_open", "btn_zk_download_gb"},
    };
    for (const auto& s : sends)
        for (const auto& c : changes)
            for (const language& l : languages) {
                SCOPED_TRACE(std::string(s.what) + " " + c.what + " " + (l.file ? l.file : "built in"));
                const in_language chosen(l);
                contents(s.path, s.bytes);
                next_choice = s.path;
                control<QToolButton>(&form, s.choose)->click();
                c.change(s.path, s.other);
                asker.boxes.clear();
                control<QPushButton>(&form, s.send)->click();
                EXPECT_EQ(asker.boxes.join('|'),
                          "Error!\n" + s.path +
                              (l.english ? ": it was changed after it was chosen; please choose it again"
                                         : QStringLiteral(u": 文件在选择之后已被改动, 请重新选择")));
                EXPECT_TRUE(host.fake().frame_log().isEmpty()) << host.fake().frame_log().join('\n').toStdString();
            }

    contents(app, program);
    next_choice = app;
    control<QToolButton>(&form, "btn_open")->click();
    QFile touched(app);
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    ASSERT_TRUE(touched.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    touched.close();
    asker.boxes.clear();
    ASSERT_TRUE(transfer_ends([&] { control<QPushButton>(&form, "btn_spi_flash")->click(); }));
    EXPECT_EQ(asker.boxes, QStringList{"升级完成!"});
    EXPECT_EQ(host.fake().flash_program(), program);
}

// While it is sent (the controller has taken the first block): cut short,
// it says how far it went; rewritten, it says so; nothing closes the send.
TEST_F(FirmwareDialog, AFileCutOrRewrittenWhileItIsSentSaysSo) {
    use_serial();
    const QByteArray program = program_file(0x21, 1500);
    const QString app = file("a.app", program), font = file("a.bin", QByteArray(1500, 'f'));
    const QString program_ending[] = {QStringLiteral(u"程序文件在升级过程中被改动或无法读取,升级未完成!"),
                                      "The program file was changed or could not be read during the update; the "
                                      "update is not complete!"};
    const QString font_ending[] = {QStringLiteral(u"字库文件在发送过程中被改动或无法读取,发送未完成!"),
                                   "The font file was changed or could not be read during the send; the send is not "
                                   "complete!"};
    const struct {
        const char* what;
        QString path;
        QByteArray bytes;
        const char *choose, *send, *first_block;
        std::function<void(const QString&)> change;
        const QString* ending;
        QString chinese, english;
        bool cut;  // seen at the next block, which never goes; a rewrite may be seen only at the end
    } rows[] = {
        {"program cut short", app, program, "btn_open", "btn_spi_flash", "flash block 0 ",
         [](const QString& p) { QFile::resize(p, 2048 + 800); }, program_ending,
         QStringLiteral(u"现只有 2848 字节; 已发送 512 字节"), "now 2848 bytes; 512 were sent", true},
        {"program rewritten", app, program, "btn_open", "btn_spi_flash", "flash block 0 ",
         [](const QString& p) { contents(p, program_file(0x21, 1500, 3)); }, program_ending,
         QStringLiteral(u"文件在发送过程中被改动"), "it was changed while it was sent", false},
        {"font cut short", font, QByteArray(1500, 'f'), "btn_zk_gb_open", "btn_zk_download_gb", "font c2 block 0 ",
         [](const QString& p) { QFile::resize(p, 600); }, font_ending,
         QStringLiteral(u"现只有 600 字节; 已发送 512 字节"), "now 600 bytes; 512 were sent", true},
    };
    for (const auto& r : rows)
        for (const language& l : languages) {
            SCOPED_TRACE(std::string(r.what) + " " + (l.file ? l.file : "built in"));
            const in_language chosen(l);
            host.fake().reset();
            contents(r.path, r.bytes);
            next_choice = r.path;
            control<QToolButton>(&form, r.choose)->click();
            asker.boxes.clear();
            when_controller_takes(r.first_block, [&r] { r.change(r.path); });
            ASSERT_TRUE(transfer_ends([&] { control<QPushButton>(&form, r.send)->click(); }));
            EXPECT_EQ(asker.boxes.join('|'),
                      r.ending[l.english ? 1 : 0] + '\n' + r.path + ": " + (l.english ? r.english : r.chinese));
            const QStringList frames = host.fake().frame_log();
            ASSERT_FALSE(frames.isEmpty());
            EXPECT_EQ(frames[0], QString("serial ") + r.first_block + "512");
            if (r.cut) {
                EXPECT_EQ(frames.size(), 1);
            }
            EXPECT_FALSE(frames.join('\n').contains("announce")) << frames.join('\n').toStdString();
        }
    EXPECT_TRUE(port_opens_again());
}
