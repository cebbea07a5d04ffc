#pragma once
// The text fields of the model's records. Growable wide strings are QString;
// fixed wide arrays are wide_text<N> (UTF-16, N code units including the
// terminator, cut to fit on assignment, never inside a surrogate pair), and
// the long ones long_text<N> (the same cut, held as a QString); the
// one narrow text, a file's path, is narrow_path<N> in the system code page
// and is refused rather than cut when it does not fit.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using i32 = std::int32_t;

// A fixed NUL-terminated UTF-16 array of N code units (terminator included).
// Assignment cuts longer text to N - 1 units, never splitting a surrogate pair.
// Nothing past the terminator is ever read, and a new array clears only its
// first unit: a region holds several of these, made afresh for every region
// a project file brings.
template <std::size_t N> struct wide_text {
    static constexpr std::size_t capacity = N;
    char16_t chars[N];

    wide_text() { chars[0] = 0; }

    void set(const QString& s) {
        qsizetype n = s.size();
        if (n > qsizetype(N - 1)) {
            n = qsizetype(N - 1);
            if (n > 0 && s.at(n - 1).isHighSurrogate()) --n;
        }
        // constData, not utf16: the latter copies a literal's static text.
        const char16_t* src = reinterpret_cast<const char16_t*>(s.constData());
        for (qsizetype i = 0; i < n; ++i) chars[i] = src[i];
        chars[n] = 0;
    }
    // Stores UTF-8 text as assigning QString::fromUtf8(text) would, without
    // the QString, for text whose characters all lie in the Basic
    // Multilingual Plane and are well formed. False for anything else
    // (malformed or overlong sequences, surrogates, byte order marks,
    // noncharacters, characters beyond U+FFFF), leaving the array in no
    // particular state: the caller then assigns the QString.
    bool set_utf8(const char* text) {
        const auto* p = reinterpret_cast<const unsigned char*>(text);
        std::size_t n = 0;
        while (*p && n < N - 1) {
            const unsigned b = *p;
            char16_t c;
            if (b < 0x80) {
                c = char16_t(b);
                p += 1;
            } else if (b >= 0xC2 && b < 0xE0) {
                if ((p[1] & 0xC0) != 0x80) return false;
                c = char16_t((b & 0x1F) << 6 | (p[1] & 0x3F));
                p += 2;
            } else if (b >= 0xE0 && b < 0xF0) {
                if ((p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80) return false;
                const unsigned u = (b & 0x0F) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3F);
                if (u < 0x800 || (u >= 0xD800 && u < 0xE000) || (u >= 0xFDD0 && u < 0xFDF0) || u == 0xFEFF ||
                    u >= 0xFFFE)
                    return false;
                c = char16_t(u);
                p += 3;
            } else {
                return false;
            }
            chars[n++] = c;
        }
        chars[n] = 0;
        return true;
    }
    // Not QString::fromUtf16, which takes a leading byte order mark for the
    // order of the bytes and drops it.
    QString str() const { return QString(reinterpret_cast<const QChar*>(chars), length()); }
    qsizetype length() const {
        qsizetype n = 0;
        while (n < qsizetype(N) && chars[n]) ++n;
        return n;
    }
    bool empty() const { return chars[0] == 0; }
    void clear() { chars[0] = 0; }
    wide_text& operator=(const QString& s) {
        set(s);
        return *this;
    }
    bool operator==(const QString& s) const { return str() == s; }
};

// A long wide text (templates, glyph lists) of at most N - 1 code units:
// the same cut as wide_text's, and text ends at a NUL as it does there, but
// held as a QString. Most regions hold one of a few such texts (the defaults
// of their kind), so a record shares them instead of carrying kilobytes of
// its own.
template <std::size_t N> class long_text {
public:
    static constexpr std::size_t capacity = N;

    void set(const QString& s) {
        qsizetype n = s.indexOf(QChar(0));
        set_cut(s, n < 0 ? s.size() : n);
    }
    // Text known to hold no NUL (decoded from a NUL-terminated string).
    void set_without_nul(const QString& s) { set_cut(s, s.size()); }
    QString str() const { return text_; }
    qsizetype length() const { return text_.size(); }
    bool empty() const { return text_.isEmpty(); }
    void clear() { text_.clear(); }
    long_text& operator=(const QString& s) {
        set(s);
        return *this;
    }
    bool operator==(const QString& s) const { return text_ == s; }

private:
    void set_cut(const QString& s, qsizetype n) {
        if (n > qsizetype(N - 1)) {
            n = qsizetype(N - 1);
            if (n > 0 && s.at(n - 1).isHighSurrogate()) --n;
        }
        text_ = n == s.size() ? s : s.left(n);
    }
    QString text_;
};

// A file's path: NUL-terminated bytes in the system code page, N bytes with
// the terminator. Unlike the wide arrays it is never cut: a cut path names
// another file, so set() refuses what does not fit.
template <std::size_t N> struct narrow_path {
    static constexpr std::size_t capacity = N;
    char bytes[N] = {};

    // False (and unchanged) when the text has characters the system code page
    // cannot hold or its bytes do not fit.
    bool set(const QString& text);
    bool set_bytes(const QByteArray& b) {
        if (b.size() > qsizetype(N - 1) || b.contains('\0')) return false;
        for (qsizetype i = 0; i < b.size(); ++i) bytes[i] = b.at(i);
        bytes[b.size()] = 0;
        return true;
    }
    QByteArray raw() const { return QByteArray(bytes, qsizetype(length())); }
    QString str() const;  // decoded from the system code page
    std::size_t length() const {
        std::size_t n = 0;
        while (n < N && bytes[n]) ++n;
        return n;
    }
    bool empty() const { return bytes[0] == 0; }
};

// Converts with plat::toSystem; defined in text_fields.cpp.
bool narrow_path_encode(const QString& text, QByteArray* out);
QString narrow_path_decode(const QByteArray& bytes);

template <std::size_t N> bool narrow_path<N>::set(const QString& text) {
    QByteArray b;
    if (!narrow_path_encode(text, &b)) return false;
    return set_bytes(b);
}
template <std::size_t N> QString narrow_path<N>::str() const { return narrow_path_decode(raw()); }
