#pragma once
// INI profile files with the semantics of the Windows profile functions:
// case-insensitive sections and keys, the first match wins, values trimmed and
// stripped of enclosing quotes, a present empty value is "" (not the default),
// integer reads give the default on text that is not a number, and writes
// change the file in place, keeping comments, order and every other line.
// Files in UTF-16LE with BOM, UTF-8 (with or without BOM) or the system code
// page are read; a rewrite keeps the file's encoding.
#include <QString>
#include <QStringList>

namespace plat {

class IniFile {
public:
    explicit IniFile(QString path);

    const QString& fileName() const { return path_; }

    QString readString(const QString& section, const QString& key, const QString& def) const;
    int readInteger(const QString& section, const QString& key, int def) const;
    bool readBool(const QString& section, const QString& key, bool def) const;

    // Each write rewrites the file at once (atomically); false when it cannot.
    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInteger(const QString& section, const QString& key, int value);
    bool writeBool(const QString& section, const QString& key, bool value);

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    QStringList readSections() const;
    QStringList readSection(const QString& section) const;  // the keys, in file order
    bool eraseSection(const QString& section);
    bool deleteKey(const QString& section, const QString& key);

private:
    QString path_;
};

}  // namespace plat
