#pragma once
// Text conversion between Unicode and the Windows code pages the system's
// files and devices use, through iconv. The "system" (ANSI) and "OEM" code
// pages both default to GBK (CP936); each is a setting.
#include <QByteArray>
#include <QString>

namespace plat {

void setSystemCodePage(const QString& iconvName);  // default "GBK"
void setOemCodePage(const QString& iconvName);     // default "GBK"
QString systemCodePage();
QString oemCodePage();

// Whether iconv can convert from the named code page.
bool codePageKnown(const QString& codePage);

// Converts with the named iconv code page. On text that the code page cannot
// hold (or bytes that are not valid in it) returns false and fills *error with
// a message naming the code page and the position.
bool encodeText(const QString& text, const QString& codePage, QByteArray* out, QString* error = nullptr);
bool decodeText(const QByteArray& bytes, const QString& codePage, QString* out, QString* error = nullptr);

// Shorthands for the two configured code pages. The lossy forms replace what
// cannot be converted with '?' (as the Windows conversions do) and are meant
// for display and logging only.
bool toSystem(const QString& text, QByteArray* out, QString* error = nullptr);
bool fromSystem(const QByteArray& bytes, QString* out, QString* error = nullptr);
bool toOem(const QString& text, QByteArray* out, QString* error = nullptr);
bool fromOem(const QByteArray& bytes, QString* out, QString* error = nullptr);
QByteArray toSystemLossy(const QString& text);
QString fromSystemLossy(const QByteArray& bytes);

// The length of the UTF-8 character at bytes[i] (of n), or 0 where the bytes
// are none: a stray byte, one cut short, an overlong form, a surrogate, or
// beyond U+10FFFF.
int utf8CharLength(const char* bytes, qsizetype i, qsizetype n);
// Whether bytes[from..] are UTF-8 throughout.
bool isUtf8(const QByteArray& bytes, qsizetype from = 0);

// How the bytes of a text file from outside are read, whatever road brought
// it (the one rule of every road): a byte order mark decides (UTF-8, UTF-16
// LE or BE); else bytes with a NUL in every other byte and none between
// (UTF-16 LE written without a mark, which would pass for UTF-8) are UTF-16
// LE; else bytes that are UTF-8 throughout are UTF-8; else they are in the
// system code page (GBK). Qt's own "System" codec is UTF-8 here, not GBK.
enum class TextFileCoding { System, Utf8, Utf16LE, Utf16BE };
struct TextFileEncoding {
    TextFileCoding coding = TextFileCoding::System;
    int mark = 0;  // bytes of the byte order mark
};
TextFileEncoding textFileEncoding(const QByteArray& bytes);
// The text as that rule reads it, the mark left out; bytes the system code
// page cannot map become '?' rather than losing the file.
QString decodeTextFileBytes(const QByteArray& bytes);

}  // namespace plat
