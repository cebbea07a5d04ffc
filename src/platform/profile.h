#pragma once
// INI profile files with the semantics of the Windows profile functions:
// case-insensitive sections and keys, the first match wins, values trimmed and
// stripped of enclosing quotes, a present empty value is "" (not the default),
// integer reads give the default on text that is not a number, and writes
// change the file in place, keeping comments, order and every other line.
// Files in UTF-16LE with BOM, UTF-8 (with or without BOM) or the system code
// page are read; a rewrite keeps the file's encoding.
//
// Details worth knowing:
// - A section named twice acts as one: a key is looked up in each of them in
//   file order, and a new key goes to the end of the first.
// - Lines starting with ';' are comments; lines without '=' are kept but are
//   no entries.
// - Integers: an optional sign, then decimal digits or "0x"/"$" and hex
//   digits, and nothing else ("12px" is no number); no number, or a value
//   beyond 32 bits, gives the default.
// - A value written with blanks at its ends, or enclosed in quotes itself, is
//   written in double quotes so that it reads back unchanged. Sections, keys
//   and values holding line breaks are refused (they would forge lines).
// - A file with no byte above 0x7F has no settled encoding; text written to
//   it that needs more than ASCII goes in the system code page, or in UTF-8
//   when the code page cannot hold it or the result would read as UTF-8.
// - Parsed files are shared between objects and kept until the file changes
//   (path, inode, size and times), so repeated reads cost a look-up.
#include <QString>
#include <QStringList>
#include <utility>

namespace plat {

class IniFile {
public:
    explicit IniFile(QString path);

    const QString& fileName() const { return path_; }

    // A file above this size is neither read (every value is its default)
    // nor written: profiles hold a few kilobytes, and reading a huge one
    // would cost seconds and hundreds of megabytes.
    static constexpr qint64 kSizeLimit = 4 * 1024 * 1024;
    // Whether the file is there but refused for its size.
    bool tooLarge() const;

    QString readString(const QString& section, const QString& key, const QString& def) const;
    // The value as its bytes stand in the file (trimmed and unquoted as
    // readString's), for values that are bytes to the system, such as file
    // names; a UTF-16 file gives its UTF-8. Empty when the key is absent.
    QByteArray readBytes(const QString& section, const QString& key) const;
    int readInteger(const QString& section, const QString& key, int def) const;
    bool readBool(const QString& section, const QString& key, bool def) const;

    // Each write rewrites the file at once (atomically); false when it cannot,
    // with error() naming the file and the reason.
    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInteger(const QString& section, const QString& key, int value);
    bool writeBool(const QString& section, const QString& key, bool value);

    bool sectionExists(const QString& section) const;  // its header is present
    bool valueExists(const QString& section, const QString& key) const;
    QStringList readSections() const;
    QStringList readSection(const QString& section) const;  // the keys, in file order
    // The numbers 0..count-1 the section holds as keys spelt in plain decimal,
    // ascending: what reading the keys "0".."count-1" finds, at the cost of
    // the keys present (a count taken from the file may be huge).
    QList<int> numberedKeys(const QString& section, int count) const;
    // The same keys with their values, from one look at the file.
    QList<std::pair<int, QString>> numberedValues(const QString& section, int count) const;
    bool eraseSection(const QString& section);
    bool deleteKey(const QString& section, const QString& key);

    // Parses an integer value as readInteger does; false on no number.
    static bool parseInteger(const QString& text, int* value);

    // Why the last write, erase or delete failed; empty after one that did not.
    const QString& error() const { return error_; }

private:
    QString refused() const;
    QString unreadable(const QString& abs) const;

    QString path_;
    QString error_;
};

}  // namespace plat
