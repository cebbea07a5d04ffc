#pragma once
// How a failure of a file or folder is told: "<file>: <reason>", the reason
// being what the system gave (an errno value) in the language of the
// program's windows. The common reasons of files and folders (a full disk, a
// read-only file system, no permission, ...) have an English and a Chinese
// text; any other falls back to the C library's English one. The platform
// does not know which language the windows show: the program's message layer
// sets the wording once (set_reason_wording), and until then, or without it,
// reasons are English.
#include <QString>

namespace plat {

// The program's own reasons, below 0 so that no errno value is one: a name
// that is no regular file (a FIFO, a device, a socket), and a text longer
// than a region can send (its wording holds %1 for the limit).
constexpr int kNotRegularFile = -1;
constexpr int kTooMuchText = -2;

struct SystemReason {
    int code;             // the errno value, or one of the program's own above
    const char* key;      // its key in a language file
    const char* english;  // as the C library says it
    const char* chinese;  // UTF-8
};

// The table's entry for `code`, or null.
const SystemReason* find_system_reason(int code);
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
