/*
 * Converts between QString and bytes in code pages named for iconv, either strictly (false plus a
 * message naming the page and where conversion stopped) or lossily (a '?' for each character or
 * byte that cannot be converted). The system and OEM page names are process-wide settings under
 * one mutex, and both start as GBK. Every conversion goes through Converter, which takes an iconv
 * descriptor cached per thread and pumps it through a fixed buffer, while pure-ASCII input mostly
 * bypasses iconv. textFileEncoding and decodeTextFileBytes apply the file-reading rule: byte order
 * mark, unmarked UTF-16 LE, UTF-8, else the system page with a lossy fallback.
 */
#include "codepage.h"

#include "file_failure.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <map>
#include <string>
#include <utility>

namespace plat {
namespace {

QMutex& settingsMutex() {
    static QMutex m;
    return m;
}
QString& systemName() {
    static QString name = QStringLiteral("GBK");
    return name;
}
QString& oemName() {
    static QString name = QStringLiteral("GBK");
    return name;
}

// QString holds UTF-16 in host order; iconv is told the matching byte order.
constexpr const char* kUtf16 = (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) ? "UTF-16LE" : "UTF-16BE";

// Opening a converter loads gconv modules and is far slower than a short
// conversion, and profile files convert line by line: keep one per thread.
class Converter {
public:
    // Descriptors live in a thread_local map keyed by (to, from), so each thread opens a pair once
    // and Cache's destructor closes them at thread exit. A failed iconv_open is stored too, as
    // iconv_t(-1), so an unknown page is not reopened on every call. All Converters of one pair on
    // one thread share the descriptor, which is why the shift state is reset here.
    Converter(const std::string& to, const std::string& from) {
        using Key = std::pair<std::string, std::string>;
        struct Cache {
            std::map<Key, iconv_t> cds;
            ~Cache() {
                for (auto& kv : cds)
                    if (kv.second != iconv_t(-1)) iconv_close(kv.second);
            }
        };
        thread_local Cache cache;
        auto it = cache.cds.find(Key(to, from));
        if (it == cache.cds.end()) it = cache.cds.emplace(Key(to, from), iconv_open(to.c_str(), from.c_str())).first;
        cd_ = it->second;
        if (cd_ != iconv_t(-1)) iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // reset shift state
    }
    bool ok() const { return cd_ != iconv_t(-1); }

    enum class Stop { Done, Invalid, Incomplete, Failed };
    // Converts as much as possible, appending to out; *consumed tells how far
    // the input was taken when it stopped.
    Stop run(const char* in, size_t inLen, QByteArray* out, size_t* consumed) {
        char* src = const_cast<char*>(in);
        size_t left = inLen;
        char buf[4096];
        Stop result = Stop::Done;
        for (;;) {
            char* dst = buf;
            size_t room = sizeof buf;
            // With no input left, null input pointers ask iconv only for its reset sequence; this
            // also covers a call with empty input.
            size_t r = iconv(cd_, left ? &src : nullptr, left ? &left : nullptr, &dst, &room);
            // Output is appended before the result is checked, so whatever was converted ahead of
            // a stop stays in out.
            out->append(buf, int(dst - buf));
            if (r != size_t(-1)) {
                if (left == 0) {
                    // Flush any pending shift sequence.
                    dst = buf;
                    room = sizeof buf;
                    iconv(cd_, nullptr, nullptr, &dst, &room);
                    out->append(buf, int(dst - buf));
                    break;
                }
                continue;
            }
            // E2BIG only means the 4096-byte buffer filled; it was already appended, so the loop
            // runs again with an empty buffer.
            if (errno == E2BIG) continue;
            result = errno == EILSEQ ? Stop::Invalid : errno == EINVAL ? Stop::Incomplete : Stop::Failed;
            break;
        }
        *consumed = inLen - left;
        return result;
    }

private:
    iconv_t cd_;
};

QString unknownPage(const QString& codePage) { return system_reason(kUnknownCodePage).arg(codePage); }

bool isAscii(const char* p, qsizetype n) {
    for (qsizetype i = 0; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) >= 0x80) return false;
    return true;
}

bool isAsciiText(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x80) return false;
    return true;
}

// Returns a copy taken under the lock, so the caller keeps a stable name even if a setter runs
// right after.
QString currentName(const QString& (*pick)()) {
    QMutexLocker lock(&settingsMutex());
    return pick();
}
const QString& pickSystem() { return systemName(); }
const QString& pickOem() { return oemName(); }

// Lossy encode: characters the code page lacks become '?'.
QByteArray encodeLossy(const QString& text, const QString& codePage) {
    QByteArray out;
    if (text.isEmpty()) return out;
    Converter conv(codePage.toStdString(), kUtf16);
    // An unknown page falls back to Latin-1 bytes rather than failing.
    if (!conv.ok()) return text.toLatin1();
    const char* data = reinterpret_cast<const char*>(text.utf16());
    // pos and len count bytes of UTF-16, two per code unit, so pos / 2 below is the index of the
    // character that stopped the run.
    size_t len = size_t(text.size()) * 2, pos = 0;
    while (pos < len) {
        size_t used = 0;
        auto stop = conv.run(data + pos, len - pos, &out, &used);
        pos += used;
        if (stop == Converter::Stop::Done) break;
        out.append('?');
        // Skip one character: a surrogate pair is two code units.
        const QChar c = text.at(qsizetype(pos / 2));
        // For example, if the page lacks an emoji at code units 1 and 2 of "a", emoji, "b", the
        // run stops at byte 2, '?' is appended and pos jumps by 4 to byte 6. A lone high surrogate
        // at the end skips only 2 bytes, reaching len.
        pos += (c.isHighSurrogate() && pos + 4 <= len && text.at(qsizetype(pos / 2) + 1).isLowSurrogate()) ? 4 : 2;
    }
    return out;
}

QString decodeLossy(const QByteArray& bytes, const QString& codePage) {
    // Pure ASCII skips iconv entirely, and an unknown page below also falls back to Latin-1, so
    // lossy decoding never fails outright.
    if (isAscii(bytes.constData(), bytes.size())) return QString::fromLatin1(bytes);
    Converter conv(kUtf16, codePage.toStdString());
    if (!conv.ok()) return QString::fromLatin1(bytes);
    QByteArray out;
    size_t len = size_t(bytes.size()), pos = 0;
    while (pos < len) {
        size_t used = 0;
        auto stop = conv.run(bytes.constData() + pos, len - pos, &out, &used);
        pos += used;
        if (stop == Converter::Stop::Done) break;
        const char16_t q = u'?';
        out.append(reinterpret_cast<const char*>(&q), 2);
        // Only Invalid skips a single byte and goes on; a sequence cut short by the end of input,
        // or any other failure, ends the text after its one '?'.
        if (stop == Converter::Stop::Incomplete || stop == Converter::Stop::Failed) break;
        pos += 1;
    }
    return QString(reinterpret_cast<const QChar*>(out.constData()), out.size() / 2);
}

}  // namespace

void setSystemCodePage(const QString& iconvName) {
    QMutexLocker lock(&settingsMutex());
    systemName() = iconvName.isEmpty() ? QStringLiteral("GBK") : iconvName;
}
void setOemCodePage(const QString& iconvName) {
    QMutexLocker lock(&settingsMutex());
    oemName() = iconvName.isEmpty() ? QStringLiteral("GBK") : iconvName;
}
QString systemCodePage() { return currentName(pickSystem); }
QString oemCodePage() { return currentName(pickOem); }

bool codePageKnown(const QString& codePage) {
    return !codePage.isEmpty() && Converter(kUtf16, codePage.toStdString()).ok();
}

bool encodeText(const QString& text, const QString& codePage, QByteArray* out, QString* error) {
    QByteArray result;
    // Empty text yields empty bytes and true without checking the page at all.
    if (!text.isEmpty()) {
        // Every code page we meet is a superset of ASCII (as when decoding);
        // ASCII text needs only to know that the page exists, and a project
        // file's paths ask that once per file.
        thread_local QString lastKnownPage;
        const bool ascii = isAsciiText(text);
        // lastKnownPage is per thread and set only after a converter for that page opened, so this
        // shortcut answers ASCII text without iconv only for a page already proven to exist.
        if (ascii && !lastKnownPage.isEmpty() && codePage == lastKnownPage) {
            if (out) *out = text.toLatin1();
            return true;
        }
        Converter conv(codePage.toStdString(), kUtf16);
        if (!conv.ok()) {
            if (error) *error = unknownPage(codePage);
            return false;
        }
        lastKnownPage = codePage;
        if (ascii) {
            if (out) *out = text.toLatin1();
            return true;
        }
        size_t used = 0;
        auto stop = conv.run(reinterpret_cast<const char*>(text.utf16()), size_t(text.size()) * 2, &result, &used);
        if (stop != Converter::Stop::Done) {
            // When the converter took every code unit and still did not finish, no single
            // character is to blame, so only the page is named.
            if (error && qsizetype(used / 2) >= text.size()) {
                *error = system_reason(kEncodeFailed).arg(codePage);
            } else if (error) {
                // used is in bytes; halved, it is the zero-based index of the stopping code unit,
                // which is reported one-based, so a stop at used 4 names position 3. The code
                // point prints as uppercase hex padded to four digits, so 0xE9 shows as U+00E9.
                const qsizetype at = qsizetype(used / 2);
                const QChar c = text.at(at);
                const bool pair = c.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate();
                const char32_t ch = pair ? QChar::surrogateToUcs4(c, text.at(at + 1)) : c.unicode();
                // A surrogate without its partner gets its own message, since it is no character
                // to name; a valid pair is reported as its combined code point.
                if (c.isSurrogate() && !pair)
                    *error = system_reason(kBrokenSurrogate).arg(at + 1);
                else
                    *error = system_reason(kNotInCodePage)
                                 .arg(QString::number(uint(ch), 16).toUpper().rightJustified(4, QChar('0')),
                                      QString::number(at + 1), codePage);
            }
            return false;
        }
    }
    if (out) *out = result;
    return true;
}

// Unlike encodeText, ASCII bytes still open or find a converter on each call, so an unknown page
// fails even for plain text.
bool decodeText(const QByteArray& bytes, const QString& codePage, QString* out, QString* error) {
    if (isAscii(bytes.constData(), bytes.size())) {
        // Every code page we meet is a superset of ASCII; skip the converter.
        Converter conv(kUtf16, codePage.toStdString());
        if (!conv.ok()) {
            if (error) *error = unknownPage(codePage);
            return false;
        }
        if (out) *out = QString::fromLatin1(bytes);
        return true;
    }
    Converter conv(kUtf16, codePage.toStdString());
    if (!conv.ok()) {
        if (error) *error = unknownPage(codePage);
        return false;
    }
    QByteArray result;
    size_t used = 0;
    auto stop = conv.run(bytes.constData(), size_t(bytes.size()), &result, &used);
    if (stop != Converter::Stop::Done) {
        // Offsets here are zero-based bytes, and the byte prints as two lowercase hex digits: a
        // rejected 0xAB at offset 5 reads as byte 0xab at offset 5. The Incomplete wording is used
        // when the input ends inside a character.
        if (error && qsizetype(used) >= bytes.size()) {
            *error = system_reason(kDecodeFailed).arg(codePage);
        } else if (error) {
            const auto b = static_cast<unsigned char>(bytes.at(qsizetype(used)));
            const QString byte = QString::number(uint(b), 16).rightJustified(2, QChar('0'));
            *error = system_reason(stop == Converter::Stop::Incomplete ? kEndsInsideCharacter : kInvalidByte)
                         .arg(codePage, byte, QString::number(used));
        }
        return false;
    }
    if (out) *out = QString(reinterpret_cast<const QChar*>(result.constData()), result.size() / 2);
    return true;
}

bool toSystem(const QString& text, QByteArray* out, QString* error) {
    return encodeText(text, systemCodePage(), out, error);
}
bool fromSystem(const QByteArray& bytes, QString* out, QString* error) {
    return decodeText(bytes, systemCodePage(), out, error);
}
bool toOem(const QString& text, QByteArray* out, QString* error) { return encodeText(text, oemCodePage(), out, error); }
bool fromOem(const QByteArray& bytes, QString* out, QString* error) {
    return decodeText(bytes, oemCodePage(), out, error);
}
QByteArray toSystemLossy(const QString& text) { return encodeLossy(text, systemCodePage()); }
QString fromSystemLossy(const QByteArray& bytes) { return decodeLossy(bytes, systemCodePage()); }

// Lead bytes C0 and C1 (always overlong) and F5 to FF are refused outright, and 0x7F >> len masks
// the lead's payload bits (0x1F, 0x0F, 0x07). For E2 82 AC, cp goes 0x2, 0x82, 0x20AC, which is at
// least 0x800, so 3 is returned. E0 80 80 gives 0, below 0x800, and is refused as overlong.
int utf8CharLength(const char* bytes, qsizetype i, qsizetype n) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const unsigned c = p[i];
    if (c < 0x80) return 1;
    int len;
    unsigned min;
    if (c >= 0xC2 && c <= 0xDF)
        len = 2, min = 0x80;
    else if (c >= 0xE0 && c <= 0xEF)
        len = 3, min = 0x800;
    else if (c >= 0xF0 && c <= 0xF4)
        len = 4, min = 0x10000;
    else
        return 0;
    if (i + len > n) return 0;
    unsigned cp = c & (0x7F >> len);
    for (int k = 1; k < len; ++k) {
        if ((p[i + k] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

// Input that is empty from `from` on counts as UTF-8, so textFileEncoding reads an empty file as
// UTF-8.
bool isUtf8(const QByteArray& bytes, qsizetype from) {
    for (qsizetype i = from; i < bytes.size();) {
        const int len = utf8CharLength(bytes.constData(), i, bytes.size());
        if (len == 0) return false;
        i += len;
    }
    return true;
}

namespace {

// UTF-16 LE without a mark: a NUL in the high half of most code units and in
// no low half (text of the Latin scripts; Chinese has no such NULs and is
// told by its mark only).
bool looksLikeUtf16WithoutMark(const QByteArray& bytes) {
    if (bytes.size() < 2 || bytes.size() % 2) return false;
    // Only the first 4096 bytes are sampled, as n code units. Any NUL in a low byte refuses at
    // once; otherwise half or more NULs in high bytes decide. "Hi" as 48 00 69 00 gives 2 of 2,
    // while plain 48 69 gives 0 of 1.
    const qsizetype n = std::min<qsizetype>(bytes.size(), 4096) / 2;
    qsizetype zerosHigh = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (bytes[2 * i] == 0) return false;
        if (bytes[2 * i + 1] == 0) ++zerosHigh;
    }
    return zerosHigh * 2 >= n;
}

}  // namespace

TextFileEncoding textFileEncoding(const QByteArray& bytes) {
    // Marks are checked before the content, so a marked file is never sniffed; mark is the number
    // of bytes decodeTextFileBytes skips.
    if (bytes.startsWith("\xEF\xBB\xBF")) return {TextFileCoding::Utf8, 3};
    if (bytes.startsWith("\xFF\xFE")) return {TextFileCoding::Utf16LE, 2};
    if (bytes.startsWith("\xFE\xFF")) return {TextFileCoding::Utf16BE, 2};
    if (looksLikeUtf16WithoutMark(bytes)) return {TextFileCoding::Utf16LE, 0};
    return {isUtf8(bytes) ? TextFileCoding::Utf8 : TextFileCoding::System, 0};
}

QString decodeTextFileBytes(const QByteArray& bytes) {
    const TextFileEncoding e = textFileEncoding(bytes);
    const QByteArrayView body = QByteArrayView(bytes).sliced(e.mark);
    switch (e.coding) {
    case TextFileCoding::Utf8:
        return QString::fromUtf8(body);
    case TextFileCoding::Utf16LE:
    case TextFileCoding::Utf16BE: {
        QStringDecoder decoder(e.coding == TextFileCoding::Utf16LE ? QStringConverter::Utf16LE
                                                                   : QStringConverter::Utf16BE,
                               QStringConverter::Flag::Stateless);
        return decoder.decode(body);
    }
    case TextFileCoding::System:
        break;
    }
    QString text;
    // mark is always 0 on this path, so the whole input is decoded; a strict failure falls back to
    // the lossy form instead of losing the text.
    if (!fromSystem(bytes, &text)) text = fromSystemLossy(bytes);
    return text;
}

}  // namespace plat
