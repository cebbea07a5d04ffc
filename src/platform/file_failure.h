#pragma once
// How a failure of a file or folder is told: "<file>: <reason>", the reason
// being what the system gave (an errno value) in the language of the
// program's windows. The common reasons of files and folders (a full disk, a
// read-only file system, no permission, ...) and the program's own have an
// English and a Chinese text; the wording says any other by its number or
// the C library's English text. The platform
// does not know which language the windows show: the program's message layer
// sets the wording once (set_reason_wording), and until then, or without it,
// reasons are English.
#include <QString>

#include <span>

namespace plat {

// The program's own reasons, below 0 so that no errno value is one. Their
// wording may hold %1, %2, ... for the caller to fill (noted beside each).
constexpr int kNotRegularFile = -1;  // a FIFO, a device or a socket
constexpr int kTooMuchText = -2;     // %1: the characters a region can send
constexpr int kFileNotOpen = -3;
constexpr int kTooLargeToRead = -4;  // %1: the bytes a settings file may have
constexpr int kCannotBeRead = -5;
constexpr int kNotEncodable = -6;     // text the file's encoding cannot hold
constexpr int kWouldForgeLines = -7;  // a settings name or value with a line break
constexpr int kNotTextDocument = -8;
constexpr int kNotRvtOrRtf = -9;
constexpr int kSavedAsRvtOrRtf = -10;
constexpr int kNotRtf = -11;
constexpr int kRtfTooDeep = -12;
constexpr int kRtfTableTooLarge = -13;
constexpr int kNotRvt = -14;
constexpr int kRvtVersion = -15;  // %1: the version
constexpr int kDamagedDocument = -16;
constexpr int kSheetPassword = -17;
constexpr int kSheetTooMuchText = -18;  // %1: the characters a sheet may hold
constexpr int kSheetEmpty = -19;
constexpr int kSheetTooLarge = -20;    // %1 rows, %2 columns; at most %3 columns, %4 cells
constexpr int kTableTooLarge = -21;    // %1: the cells a document may hold
constexpr int kSplitOutOfRange = -22;  // %1 columns, %2 rows at most
constexpr int kArchiveDamaged = -23;
constexpr int kArchiveFailed = -24;  // what the archive library gives no reason for
constexpr int kArchiveEmpty = -25;
constexpr int kEntryEncryption = -26;
constexpr int kEntryLonger = -27;
constexpr int kEntryShorter = -28;
constexpr int kEntryTooLarge = -29;
constexpr int kEncodeFailed = -30;         // %1: the code page
constexpr int kDecodeFailed = -31;         // %1: the code page
constexpr int kBrokenSurrogate = -32;      // %1: the position
constexpr int kNotInCodePage = -33;        // %1 character, %2 position, %3 code page
constexpr int kEndsInsideCharacter = -34;  // %1 code page, %2 byte, %3 offset
constexpr int kInvalidByte = -35;          // %1 code page, %2 byte, %3 offset
constexpr int kUnknownCodePage = -36;      // %1: its name
constexpr int kSheetFormat = -37;          // no spreadsheet the reader takes
constexpr int kAnotherCopySaving = -38;    // the folder's lock is held by another copy
constexpr int kTooMuchTextToOpen = -39;    // %1: the characters a file may bring
constexpr int kRtfCutShort = -40;          // read as far as it goes
constexpr int kRtfForeignBytes = -41;      // %1: the offset of the first; read up to there
constexpr int kSheetZip = -42;             // an .xlsx workbook, or another zip archive
constexpr int kSheetNotWorkbook = -43;
constexpr int kSheetDamaged = -44;
constexpr int kSheetReaderFailed = -45;  // the reader child crashed, stopped or ran out of time
constexpr int kNoSaveLock = -46;           // %1: why no lock could be had

struct SystemReason {
    int code;             // the errno value, or one of the program's own above
    const char* key;      // its key in a language file
    const char* english;  // as the C library says it
    const char* chinese;  // UTF-8
};

// The table's entry for `code`, or null.
const SystemReason* find_system_reason(int code);
// Every entry of the table.
std::span<const SystemReason> system_reasons();
// The table's English text, else the C library's.
QString english_reason(int code);

using ReasonWording = QString (*)(int code);
// Null puts back the English texts.
void set_reason_wording(ReasonWording wording);
// The reason for `code` as the program shows it.
QString system_reason(int code);

// "<file>: <reason>".
QString failure_text(const QString& path, const QString& reason);
inline QString failure_text(const QString& path, int code) { return failure_text(path, system_reason(code)); }
// A reader's error as "<file>: <reason>", unless it names the file already
// (an empty one: EIO).
QString named_failure(const QString& path, const QString& error);

// Makes the folder and every missing one above it. False with *error (the
// failure_text of the first folder that could not be made) when it could not.
bool make_folders(const QString& path, QString* error = nullptr);
// The same for the folder `file` goes into; *error names the file, as its
// save would have failed.
bool make_folder_for(const QString& file, QString* error = nullptr);

// "<file>: <reason>" when the file cannot be opened for reading, or is no
// regular file (file_names.h), else empty.
QString read_failure(const QString& path);

}  // namespace plat
