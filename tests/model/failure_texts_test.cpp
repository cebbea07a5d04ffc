// The system's reasons as the windows show them: the program's own Chinese
// without a language file, the language file's text with one (its English
// default where the file lacks the key), and the C library's text for a
// reason the table does not hold. Every failure the platform words (a save,
// a folder) follows, whatever layer tells it.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "model/services.h"
#include "platform/atomic_file.h"
#include "platform/file_failure.h"
#include "test_support.h"

namespace {

struct reason_case {
    int code;
    const char16_t* chinese;
    const char* english;
};

const reason_case kReasons[] = {
    {ENOSPC, u"磁盘空间不足", "No space left on device"},
    {EDQUOT, u"超出磁盘配额", "Disk quota exceeded"},
    {EROFS, u"只读文件系统", "Read-only file system"},
    {EACCES, u"没有访问权限", "Permission denied"},
    {EPERM, u"不允许的操作", "Operation not permitted"},
    {ENOENT, u"文件或文件夹不存在", "No such file or directory"},
    {ENOTDIR, u"路径中有一项不是文件夹", "Not a directory"},
    {EISDIR, u"这是一个文件夹", "Is a directory"},
    {EFBIG, u"文件过大", "File too large"},
    {ENAMETOOLONG, u"文件名过长", "File name too long"},
    {EIO, u"输入/输出错误", "Input/output error"},
};

class FailureTexts : public ::testing::Test {
protected:
    void SetUp() override { reset_services(); }
    void TearDown() override { reset_services(); }
};

}  // namespace

TEST_F(FailureTexts, ReasonsFollowTheLanguageOfTheWindows) {
    for (const reason_case& c : kReasons)
        EXPECT_EQ(plat::system_reason(c.code), QString::fromUtf16(c.chinese)) << c.english;

    IniLanguageFile english(QStringLiteral(LED_SOURCE_DIR "/data/lang/English.ini"));
    services().language_ini = &english;
    for (const reason_case& c : kReasons) EXPECT_EQ(plat::system_reason(c.code), QString::fromLatin1(c.english));

    IniLanguageFile chinese(QStringLiteral(LED_SOURCE_DIR "/data/lang/Chinese.ini"));
    services().language_ini = &chinese;
    for (const reason_case& c : kReasons)
        EXPECT_EQ(plat::system_reason(c.code), QString::fromUtf16(c.chinese)) << c.english;

    // Outside the table, its number with the Chinese windows, the C library's
    // text with the English ones.
    const QString pipe = QString::fromLocal8Bit(std::strerror(EPIPE));
    EXPECT_EQ(plat::system_reason(EPIPE), QStringLiteral(u"系统错误 %1").arg(EPIPE));
    services().language_ini = nullptr;
    EXPECT_EQ(plat::system_reason(EPIPE), QStringLiteral(u"系统错误 %1").arg(EPIPE));
    services().language_ini = &english;
    EXPECT_EQ(plat::system_reason(EPIPE), pipe);

    // A language file of its own that knows one reason; the others in English.
    QTemporaryDir dir;
    ASSERT_TRUE(testsupport::writeFile(dir.path() + "/fr.ini", "[Reason]\r\nNoSpace=Plus de place sur le disque\r\n"));
    IniLanguageFile french(dir.path() + "/fr.ini");
    services().language_ini = &french;
    EXPECT_EQ(plat::system_reason(ENOSPC), "Plus de place sur le disque");
    EXPECT_EQ(plat::system_reason(EROFS), "Read-only file system");
    EXPECT_EQ(plat::system_reason(EPIPE), pipe);
}

// A save into a folder that is not there says so with the file's name,
// Chinese without a language file and English with the English one.
TEST_F(FailureTexts, ASaveThatFailsNamesTheFileAndTheReason) {
    QTemporaryDir dir;
    const QString target = dir.path() + "/missing/a.led";
    QString error;
    EXPECT_FALSE(plat::write_file_atomically(target, "x", &error));
    EXPECT_EQ(error, target + QStringLiteral(u": 文件或文件夹不存在"));

    IniLanguageFile english(QStringLiteral(LED_SOURCE_DIR "/data/lang/English.ini"));
    services().language_ini = &english;
    EXPECT_FALSE(plat::write_file_atomically(target, "x", &error));
    EXPECT_EQ(error, target + ": No such file or directory");

    // A folder that cannot be made: the first part that is no folder is named.
    ASSERT_TRUE(testsupport::writeFile(dir.path() + "/file", "x"));
    EXPECT_FALSE(plat::make_folders(dir.path() + "/file/sub/deeper", &error));
    EXPECT_EQ(error, dir.path() + "/file: Not a directory");
    EXPECT_FALSE(plat::make_folder_for(dir.path() + "/file/sub/b.led", &error));
    EXPECT_EQ(error, dir.path() + "/file/sub/b.led: Not a directory");
}
