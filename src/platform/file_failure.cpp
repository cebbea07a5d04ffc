/*
 * Maps error codes, both errno values and the program's own k-codes, to a reason kept as code,
 * key, English and Chinese text, and builds the "<path>: <reason>" messages for file failures.
 * system_reason answers through a program-wide wording function when one is set and falls back to
 * English, and english_reason prefers the table over the C library's text. make_folders and
 * make_folder_for create the missing folders of a path from the root down, and read_failure asks
 * open_regular_file why a file cannot be opened.
 */
#include "file_failure.h"

#include "file_names.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

// What saving, reading and making folders meet in practice; the English
// texts are glibc's.
constexpr SystemReason kReasons[] = {
    {ENOSPC, "NoSpace", "No space left on device", "磁盘空间不足"},
    {EDQUOT, "DiskQuota", "Disk quota exceeded", "超出磁盘配额"},
    {EROFS, "ReadOnly", "Read-only file system", "只读文件系统"},
    {EACCES, "PermissionDenied", "Permission denied", "没有访问权限"},
    {EPERM, "NotPermitted", "Operation not permitted", "不允许的操作"},
    {ENOENT, "NoSuchFile", "No such file or directory", "文件或文件夹不存在"},
    {ENOTDIR, "NotAFolder", "Not a directory", "路径中有一项不是文件夹"},
    {EISDIR, "IsAFolder", "Is a directory", "这是一个文件夹"},
    {EEXIST, "Exists", "File exists", "文件已存在"},
    {EFBIG, "FileTooLarge", "File too large", "文件过大"},
    {ENAMETOOLONG, "NameTooLong", "File name too long", "文件名过长"},
    {ELOOP, "TooManyLinks", "Too many levels of symbolic links", "符号链接层数过多"},
    {EIO, "IoError", "Input/output error", "输入/输出错误"},
    {EMFILE, "TooManyOpenFiles", "Too many open files", "打开的文件过多"},
    {ENFILE, "TooManyOpenFilesInSystem", "Too many open files in system", "系统中打开的文件过多"},
    {ENOMEM, "NoMemory", "Cannot allocate memory", "内存不足"},
    {EBUSY, "Busy", "Device or resource busy", "设备或资源正忙"},
    {ETXTBSY, "FileBusy", "Text file busy", "文件正被使用"},
    {EXDEV, "CrossDevice", "Invalid cross-device link", "不能跨文件系统移动"},
    {ENODEV, "NoDevice", "No such device", "设备不存在"},
    {ENXIO, "NoDeviceOrAddress", "No such device or address", "设备或地址不存在"},
    {kNotRegularFile, "NotARegularFile", "Not a regular file (a pipe, a device or a socket)",
     "不是普通文件(管道、设备或套接字)"},
    {kTooMuchText, "TooMuchText", "More text than a region can send: at most %1 characters",
     "文字超出窗口所能发送的上限: 最多 %1 个字符"},
    {kTooMuchTextToOpen, "TooMuchTextToOpen", "More text than the program opens: at most %1 characters",
     "文字超出程序所能打开的上限: 最多 %1 个字符"},
    {kFileNotOpen, "FileNotOpen", "the file is not open", "文件没有打开"},
    {kTooLargeToRead, "TooLargeToRead", "larger than %1 bytes, it was not read and is left as it is",
     "超过 %1 字节, 未读取, 保持不变"},
    {kCannotBeRead, "CannotBeRead", "it cannot be read", "无法读取"},
    {kNotEncodable, "NotEncodable", "the text cannot be encoded in the file's encoding", "文字无法用该文件的编码写出"},
    {kWouldForgeLines, "WouldForgeLines", "a name or value that would forge lines", "名称或值中有换行, 会伪造出新的行"},
    {kNotTextDocument, "NotTextDocument", "not a text document", "不是文本文档"},
    {kNotRvtOrRtf, "NotRvtOrRtf", "not a .rvt or .rtf document", "不是 .rvt 或 .rtf 文档"},
    {kSavedAsRvtOrRtf, "SavedAsRvtOrRtf", "documents are saved as .rvt or .rtf", "文档只能保存为 .rvt 或 .rtf"},
    {kNotRtf, "NotRtf", "not an RTF document", "不是 RTF 文档"},
    {kRtfTooDeep, "RtfTooDeep", "RTF groups are nested too deeply", "RTF 分组嵌套过深"},
    {kRtfTableTooLarge, "RtfTableTooLarge", "RTF table is too large", "RTF 表格过大"},
    {kNotRvt, "NotRvt", "not a document of this program", "不是本程序的文档"},
    {kRvtVersion, "RvtVersion", "document version %1 is not supported", "不支持文档版本 %1"},
    {kDamagedDocument, "DamagedDocument", "damaged document", "文档已损坏"},
    {kSheetPassword, "SheetPassword", "the workbook is protected by a password and cannot be read",
     "文件有密码保护，无法读取"},
    {kSheetTooMuchText, "SheetTooMuchText", "the sheet holds too much text: at most %1 characters",
     "工作表的文字太多：最多 %1 个字符"},
    {kSheetEmpty, "SheetEmpty", "the sheet is empty: there is nothing to insert", "工作表是空的，没有可插入的内容"},
    {kSheetTooLarge, "SheetTooLarge", "the sheet is too large (%1 rows, %2 columns): at most %3 columns and %4 cells",
     "工作表太大（%1 行 %2 列）：最多 %3 列、%4 个单元格"},
    {kTableTooLarge, "TableTooLarge", "the table is too large: a document holds at most %1 table cells in all",
     "表格太大：文档中的单元格总数不能超过 %1"},
    {kSplitOutOfRange, "SplitOutOfRange", "a cell splits into 1 to %1 columns and 1 to %2 rows",
     "拆分的列数须在 1 到 %1 之间，行数须在 1 到 %2 之间"},
    {kArchiveDamaged, "ArchiveDamaged", "the archive made is damaged", "生成的压缩文件已损坏"},
    {kArchiveFailed, "ArchiveFailed", "the archive cannot be made or read", "压缩文件无法生成或读取"},
    {kArchiveEmpty, "ArchiveEmpty", "an archive without entries is not written", "不写出没有条目的压缩文件"},
    {kEntryEncryption, "EntryEncryption", "the encryption method is not supported", "不支持该加密方式"},
    {kEntryLonger, "EntryLonger", "more data than the archive announces", "数据多于压缩文件所记录的大小"},
    {kEntryShorter, "EntryShorter", "less data than the archive announces", "数据少于压缩文件所记录的大小"},
    {kEntryTooLarge, "EntryTooLarge", "too large", "过大"},
    {kEncodeFailed, "EncodeFailed", "Conversion to code page %1 failed", "转换为代码页 %1 失败"},
    {kDecodeFailed, "DecodeFailed", "Conversion from code page %1 failed", "从代码页 %1 转换失败"},
    {kBrokenSurrogate, "BrokenSurrogate", "Text holds a broken surrogate at position %1",
     "文字在第 %1 个位置有残缺的代理字符"},
    {kNotInCodePage, "NotInCodePage", "Character U+%1 at position %2 cannot be written in code page %3",
     "第 %2 个位置的字符 U+%1 无法用代码页 %3 写出"},
    {kEndsInsideCharacter, "EndsInsideCharacter",
     "Text in code page %1 ends inside a character (byte 0x%2 at offset %3)",
     "代码页 %1 的文字在一个字符中间结束 (偏移 %3 处的字节 0x%2)"},
    {kInvalidByte, "InvalidByte", "Invalid byte 0x%2 at offset %3 in text of code page %1",
     "代码页 %1 的文字在偏移 %3 处有无效字节 0x%2"},
    {kUnknownCodePage, "UnknownCodePage", "Unknown code page %1", "未知的代码页 %1"},
    {kSheetFormat, "SheetFormat", "Wrong file format", "文件格式错误"},
    {kRtfCutShort, "RtfCutShort", "the document is cut short (its groups do not close): it was read as far as it goes",
     "文档不完整(其分组没有结束): 已读取到文件结束处"},
    {kRtfForeignBytes, "RtfForeignBytes",
     "the document is damaged: from byte %1 on it holds what no RTF document holds; it was read up to there",
     "文档已损坏: 从第 %1 个字节起是 RTF 文档中不会有的内容; 已读取到此处"},
    {kSheetZip, "SheetZip", "it is a zip archive (as an .xlsx workbook is), not an Excel 97-2003 workbook (.xls)",
     "这是 zip 压缩文件(.xlsx 工作簿即是), 不是 Excel 97-2003 工作簿 (.xls)"},
    {kSheetNotWorkbook, "SheetNotWorkbook", "it is no Excel 97-2003 workbook (.xls)",
     "不是 Excel 97-2003 工作簿 (.xls)"},
    {kSheetDamaged, "SheetDamaged", "the workbook is damaged or cut short", "工作簿已损坏或不完整"},
    {kSheetReaderFailed, "SheetReaderFailed", "the workbook reader could not finish it: it may be damaged",
     "工作簿读取程序无法读完此文件, 文件可能已损坏"},
    {kAnotherCopySaving, "AnotherCopySaving", "another copy of the program is saving into this folder",
     "另一个本程序正在保存到此文件夹"},
    {kNoSaveLock, "NoSaveLock", "no lock against another copy of the program saving here at once can be had (%1)",
     "无法取得防止另一个本程序同时保存到此处的锁 (%1)"},
};

// Null until set_reason_wording is called; it is kept atomic so a wording set on one thread is
// seen whole by system_reason on any other.
std::atomic<ReasonWording> wording{nullptr};

}  // namespace

std::span<const SystemReason> system_reasons() { return kReasons; }

// A linear scan in table order, where the first match wins; it returns null for any code the table
// lacks.
const SystemReason* find_system_reason(int code) {
    for (const SystemReason& r : kReasons)
        if (r.code == code) return &r;
    return nullptr;
}

// Table entries win even over errno values, so their English stays the same whatever the C library
// says; for example, ENOSPC reads "No space left on device".
QString english_reason(int code) {
    if (const SystemReason* r = find_system_reason(code)) return QString::fromLatin1(r->english);
    // A negative code missing from the table gets no system text, only its number, as "Error -7".
    if (code < 0) return QStringLiteral("Error %1").arg(code);
    return QString::fromLocal8Bit(std::strerror(code));
}

void set_reason_wording(ReasonWording w) { wording = w; }

QString system_reason(int code) {
    // The pointer is loaded once, so the null test and the call use the same function even if
    // another thread changes it in between.
    const ReasonWording w = wording;
    return w ? w(code) : english_reason(code);
}

// An error that already begins with the path is returned as it is, so it is not prefixed twice.
// For path /a/b, "/a/b: Permission denied" stays as it is, while "Permission denied" becomes
// "/a/b: Permission denied". An empty error gets the text built for EIO.
QString named_failure(const QString& path, const QString& error) {
    if (error.isEmpty()) return failure_text(path, EIO);
    return error.startsWith(path) ? error : failure_text(path, error);
}

QString failure_text(const QString& path, const QString& reason) {
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason);
}

namespace {

// 0, or the errno of the first folder that could not be made (*failed).
int make_missing_folders(const QString& path, QString* failed) {
    // The folder is made absolute and cleaned, then turned into the bytes the system calls take.
    // stat follows symbolic links, so a link to a folder counts as a folder.
    const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QByteArray name = file_name_bytes(folder);
    struct stat st;
    if (::stat(name.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return 0;
        *failed = folder;
        return ENOTDIR;
    }
    // Parents are made before the folder itself; at the root, QFileInfo's path equals the folder,
    // which ends the recursion. For /x/y/z with only /x present, the calls recurse down to /x,
    // find it, then make /x/y and /x/y/z.
    const QString parent = QFileInfo(folder).path();
    if (parent != folder)
        if (const int err = make_missing_folders(parent, failed)) return err;
    // 0777 leaves the final permissions to the umask. A stat failure other than absence also lands
    // here, and mkdir's errno is what gets reported.
    if (::mkdir(name.constData(), 0777) == 0) return 0;
    const int err = errno;
    // Made meanwhile by someone else is as good.
    if (err == EEXIST && ::stat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode)) return 0;
    *failed = folder;
    return err;
}

}  // namespace

// The message names the first folder that could not be made, not the path asked for.
bool make_folders(const QString& path, QString* error) {
    QString failed;
    const int err = make_missing_folders(path, &failed);
    if (err && error) *error = failure_text(failed, err);
    return err == 0;
}

// Makes the folders above file; unlike make_folders, the message names the file itself, whichever
// folder failed.
bool make_folder_for(const QString& file, QString* error) {
    QString failed;
    const int err = make_missing_folders(QFileInfo(file).absolutePath(), &failed);
    if (err && error) *error = failure_text(file, err);
    return err == 0;
}

// Opens the file only to learn the reason open_regular_file gives; a descriptor it returns is
// closed at once, and why is returned as that call left it.
QString read_failure(const QString& path) {
    QString why;
    const int fd = open_regular_file(path, &why);
    if (fd >= 0) ::close(fd);
    return why;
}

}  // namespace plat
