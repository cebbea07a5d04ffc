/*
 * Reads and rewrites INI profile files while keeping every untouched line byte for byte. parse
 * splits the bytes into Line records, detects the encoding, classifies each line as header, entry
 * or other, and indexes the first occurrence of each section and key. A process-wide Cache keyed
 * by absolute path shares parsed documents, and re-reads a file only when its stat stamp changes
 * or when the stamp is too fresh to trust and the bytes differ. Reads go through load and
 * findEntry. Each write takes the current document from the cache, edits a copy through Editor,
 * encodes only the changed lines, writes the file atomically and stores the result back in the
 * cache.
 */
#include "profile.h"

#include "atomic_file.h"

#include "codepage.h"
#include "file_failure.h"
#include "file_names.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QVector>
#include <algorithm>

#include <memory>
#include <sys/stat.h>
#include <time.h>

namespace plat {
namespace {

// Undetermined marks a file with no byte above 0x7F; it decodes as Latin-1 and leaves
// Editor::finish to choose the encoding on the first write. Utf8 and Utf8Bom differ only in
// whether a mark was found.
enum class Encoding { Undetermined, System, Utf8, Utf8Bom, Utf16LE, Utf16BE };

struct Line {
    // Other covers blank lines, ';' comments, lines without '=' and lines whose key is empty; they
    // are kept and written back, but never indexed.
    enum Kind { Other, Header, Entry };
    QByteArray raw;  // the line's bytes without its line break
    QByteArray eol;  // the line break as found (empty on a last line without one)
    Kind kind = Other;
    QString name;    // section name or key, trimmed
    QString folded;  // the same, case-folded
    QString value;   // entry value, trimmed and unquoted
    QString text;    // new text of a changed line, encoded when written
    bool dirty = false;
};

// Treated as read-only once parsed or committed and shared through DocPtr; Editor changes only its
// own copy. Both hashes hold line indices, so any insertion or removal needs buildIndex to run
// again.
struct Document {
    Encoding encoding = Encoding::Undetermined;
    // The byte-order mark exactly as read; join writes it first.
    QByteArray bom;
    QByteArray eol;  // line break for new lines, in the file's encoding
    QVector<Line> lines;
    // Folded section, NUL, folded key -> first entry line.
    QHash<QString, int> entries;
    // Folded section -> first header line.
    QHash<QString, int> headers;
};
using DocPtr = std::shared_ptr<const Document>;

// Only ASCII whitespace counts; other Unicode spaces stay part of names and values.
bool isBlank(QChar c) {
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\r' || u == '\n' || u == '\v' || u == '\f';
}

QString trim(const QString& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s.at(b))) ++b;
    while (e > b && isBlank(s.at(e - 1))) --e;
    // Hands s back as it is when neither end is blank.
    return (b == 0 && e == s.size()) ? s : s.mid(b, e - b);
}

// Strips only one pair of matching marks: 'abc' gives abc, while 'abc" and a single quote
// character are left as they are.
QString unquote(const QString& v) {
    if (v.size() >= 2) {
        const QChar q = v.front();
        if ((q == '"' || q == '\'') && v.back() == q) return v.mid(1, v.size() - 2);
    }
    return v;
}

QString fold(const QString& s) { return s.toCaseFolded(); }

// Joins with NUL so that each section and key pair is one hash key; writes refuse names that hold
// NUL.
QString entryKey(const QString& foldedSection, const QString& foldedKey) {
    return foldedSection + QChar(0) + foldedKey;
}

bool allAscii(const QByteArray& b, qsizetype from) {
    for (qsizetype i = from; i < b.size(); ++i)
        if (static_cast<unsigned char>(b.at(i)) >= 0x80) return false;
    return true;
}

// Maps the verdict of textFileEncoding to Encoding and copies the mark bytes it counted into bom.
// UTF-16 is taken as found and a UTF-8 mark gives Utf8Bom; otherwise all-ASCII bytes give
// Undetermined, and the rest give Utf8 or System as textFileEncoding chose.
Encoding detect(const QByteArray& bytes, QByteArray* bom) {
    const TextFileEncoding e = textFileEncoding(bytes);
    *bom = bytes.left(e.mark);
    switch (e.coding) {
    case TextFileCoding::Utf16LE:
        return Encoding::Utf16LE;
    case TextFileCoding::Utf16BE:
        return Encoding::Utf16BE;
    case TextFileCoding::Utf8:
        if (e.mark) return Encoding::Utf8Bom;
        break;
    case TextFileCoding::System:
        break;
    }
    // Plain ASCII is left for the first text written to decide.
    if (allAscii(bytes, 0)) return Encoding::Undetermined;
    return e.coding == TextFileCoding::Utf8 ? Encoding::Utf8 : Encoding::System;
}

bool isWide(Encoding e) { return e == Encoding::Utf16LE || e == Encoding::Utf16BE; }

// UTF-16 code units are assembled by hand in the file's byte order, and an odd trailing byte is
// dropped by the halved size. Undetermined decodes as Latin-1, which for all-ASCII bytes reads the
// same as the other byte encodings.
QString decodeLine(const QByteArray& raw, Encoding e) {
    switch (e) {
    case Encoding::Utf16LE:
    case Encoding::Utf16BE: {
        QString s(raw.size() / 2, Qt::Uninitialized);
        const auto* p = reinterpret_cast<const unsigned char*>(raw.constData());
        for (qsizetype i = 0; i < s.size(); ++i) {
            const unsigned a = p[2 * i], b = p[2 * i + 1];
            s[i] = QChar(char16_t(e == Encoding::Utf16LE ? (a | b << 8) : (a << 8 | b)));
        }
        return s;
    }
    case Encoding::Utf8:
    case Encoding::Utf8Bom:
        return QString::fromUtf8(raw);
    case Encoding::Undetermined:
        return QString::fromLatin1(raw);
    case Encoding::System:
        return fromSystemLossy(raw);
    }
    return {};
}

// Strict: false when the encoding cannot hold the text.
bool encodeLine(const QString& text, Encoding e, QByteArray* out) {
    // UTF-16 writes each code unit in the file's byte order and holds any QString. System and
    // Undetermined both go through toSystem, and when it fails, finish either tries UTF-8 or gives
    // up.
    switch (e) {
    case Encoding::Utf16LE:
    case Encoding::Utf16BE: {
        out->resize(text.size() * 2);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t u = text.at(i).unicode();
            (*out)[2 * i + (e == Encoding::Utf16LE ? 0 : 1)] = char(u & 0xFF);
            (*out)[2 * i + (e == Encoding::Utf16LE ? 1 : 0)] = char(u >> 8);
        }
        return true;
    }
    case Encoding::Utf8:
    case Encoding::Utf8Bom:
        *out = text.toUtf8();
        return true;
    case Encoding::Undetermined:
    case Encoding::System:
        return toSystem(text, out);
    }
    return false;
}

// Sets kind, name, folded and value from decoded text, and leaves the defaults for Other. A header
// takes the text between '[' and the first ']', or up to the end when there is none, so "[ Main ]
// x" names Main. An entry splits at the first '=', so "a=b=c" has key a and value b=c.
void classify(Line& line, const QString& text) {
    const QString t = trim(text);
    if (t.startsWith('[')) {
        qsizetype close = t.indexOf(']', 1);
        line.kind = Line::Header;
        line.name = trim(t.mid(1, close < 0 ? -1 : close - 1));
        line.folded = fold(line.name);
        return;
    }
    if (t.startsWith(';')) return;
    const qsizetype eq = t.indexOf('=');
    // Text such as "key" with no '=' stays Other.
    if (eq < 0) return;
    const QString key = trim(t.left(eq));
    if (key.isEmpty()) return;
    line.kind = Line::Entry;
    line.name = key;
    line.folded = fold(key);
    line.value = unquote(trim(t.mid(eq + 1)));
}

// Keeps only the first line for each folded section and for each section and key pair, which makes
// the first match win. Entries before any header are not indexed, so no read or write reaches
// them.
void buildIndex(Document& d) {
    d.entries.clear();
    d.headers.clear();
    QString section;  // entries before the first header belong to no section
    bool inSection = false;
    for (int i = 0; i < d.lines.size(); ++i) {
        const Line& l = d.lines[i];
        if (l.kind == Line::Header) {
            section = l.folded;
            inSection = true;
            if (!d.headers.contains(section)) d.headers.insert(section, i);
        } else if (l.kind == Line::Entry && inSection) {
            const QString k = entryKey(section, l.folded);
            if (!d.entries.contains(k)) d.entries.insert(k, i);
        }
    }
}

// Scans in code units of 1 or 2 bytes and splits at each LF, taking a CR just before it into eol
// as well. The first line break found becomes the line break for new lines; when there is none,
// CRLF encoded in the file's encoding is used. Empty bytes give a document with no lines.
std::shared_ptr<Document> parse(const QByteArray& bytes) {
    auto d = std::make_shared<Document>();
    d->encoding = detect(bytes, &d->bom);
    const bool wide = isWide(d->encoding);
    const int unit = wide ? 2 : 1;
    // A stray last byte of a UTF-16 file is no character; kept, it would
    // shift every line written after it by one byte.
    const qsizetype n = wide ? bytes.size() - (bytes.size() - d->bom.size()) % 2 : bytes.size();
    auto charAt = [&](qsizetype i) -> char16_t {
        if (!wide) return static_cast<unsigned char>(bytes.at(i));
        const unsigned a = static_cast<unsigned char>(bytes.at(i)), b = static_cast<unsigned char>(bytes.at(i + 1));
        return char16_t(d->encoding == Encoding::Utf16LE ? (a | b << 8) : (a << 8 | b));
    };
    qsizetype start = d->bom.size();
    while (start < n) {
        qsizetype i = start;
        while (i < n && charAt(i) != '\n') i += unit;
        Line line;
        qsizetype contentEnd = i;
        if (i < n) {
            // A CR is stripped only when it lies inside this line, never one before start.
            if (contentEnd - unit >= start && charAt(contentEnd - unit) == '\r') contentEnd -= unit;
            line.eol = bytes.mid(contentEnd, i + unit - contentEnd);
            if (d->eol.isEmpty()) d->eol = line.eol;
        }
        line.raw = bytes.mid(start, contentEnd - start);
        classify(line, decodeLine(line.raw, d->encoding));
        d->lines.append(std::move(line));
        // A final line without LF ends the loop with start past n, and a file that ends in LF gets
        // no empty line after its last one.
        start = i + unit;
    }
    if (d->eol.isEmpty()) encodeLine(QStringLiteral("\r\n"), d->encoding, &d->eol);
    buildIndex(*d);
    return d;
}

// Identity and change marks of a regular file taken from stat. Two stamps are equal only when
// device, inode, size and both times, nanoseconds included, match. A missing path or a file that
// is not regular gives exists false with zeros.
struct Stamp {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{}, ctime{};
    bool operator==(const Stamp& o) const {
        return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

Stamp stampOf(const QString& path) {
    Stamp s;
    struct stat st;
    if (::stat(plat::file_name_bytes(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return s;
    s.exists = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtime = st.st_mtim;
    s.ctime = st.st_ctim;
    return s;
}

// File times advance in coarse steps (a few milliseconds, or seconds on some
// file systems): a file rewritten within one step at the same size keeps its
// stamp. A stamp is trusted alone only once the file has been left alone for
// a while; until then the bytes are compared too.
bool settled(const Stamp& s) {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    // Example: a file last changed at second 100 is trusted from second 103 on.
    return qMax(s.mtime.tv_sec, s.ctime.tv_sec) + 2 < now.tv_sec;
}

// Parsed files shared by every IniFile on the same path.
class Cache {
public:
    // A function-local static is built once, on first use, even when several threads call at the
    // same time.
    static Cache& instance() {
        static Cache c;
        return c;
    }
    // The current document; nullptr when the file exists but cannot be read.
    DocPtr get(const QString& path) {
        // A missing file reads as the shared empty document, and one over kSizeLimit gives
        // nullptr. A matching trusted stamp returns the cached document without opening the file.
        // A matching untrusted stamp still reads the bytes, and reuses the parsed document only
        // when they are identical.
        const Stamp now = stampOf(path);
        if (!now.exists) return empty();
        if (now.size > IniFile::kSizeLimit) return nullptr;
        QByteArray knownBytes;
        DocPtr known;
        {
            // The lock covers only the look-up; reading and parsing run unlocked, so two threads
            // may parse the same file, and whichever puts last wins.
            QMutexLocker lock(&mutex_);
            auto it = map_.constFind(path);
            if (it != map_.constEnd() && it->stamp == now) {
                if (it->trusted) return it->doc;
                known = it->doc;
                knownBytes = it->bytes;
            }
        }
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return nullptr;
        const QByteArray bytes = f.readAll();
        if (f.error() != QFileDevice::NoError) return nullptr;
        DocPtr doc = (known && bytes == knownBytes) ? known : DocPtr(parse(bytes));
        put(path, now, doc, bytes);
        return doc;
    }
    // Bytes are kept only for a stamp that has not settled, so that get can compare them; a
    // settled stamp is trusted alone. At 64 paths the whole map is dropped before a new path is
    // added, which bounds memory.
    void put(const QString& path, const Stamp& stamp, DocPtr doc, const QByteArray& bytes) {
        Entry e{stamp, std::move(doc), {}, settled(stamp)};
        if (!e.trusted) e.bytes = bytes;
        QMutexLocker lock(&mutex_);
        if (map_.size() >= 64 && !map_.contains(path)) map_.clear();
        map_.insert(path, std::move(e));
    }
    // One shared document with no lines, handed out for missing files and in place of unreadable
    // ones.
    static DocPtr empty() {
        static const DocPtr e = parse(QByteArray());
        return e;
    }

private:
    struct Entry {
        Stamp stamp;
        DocPtr doc;
        QByteArray bytes;  // kept while the stamp alone is not trusted
        bool trusted = false;
    };
    QMutex mutex_;
    QHash<QString, Entry> map_;
};

// Relative and absolute spellings of one path then share a cache entry.
QString absolute(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

// Reads never fail: a file that is too large or cannot be read behaves like a missing one, so
// every lookup gives its default.
DocPtr load(const QString& path) {
    DocPtr d = Cache::instance().get(absolute(path));
    return d ? d : Cache::empty();
}

// Trims and folds both names as classify and buildIndex did, so " Main " and "main" find the same
// entry.
const Line* findEntry(const Document& d, const QString& section, const QString& key) {
    auto it = d.entries.constFind(entryKey(fold(trim(section)), fold(trim(key))));
    return it == d.entries.constEnd() ? nullptr : &d.lines[*it];
}

bool hasLineBreak(const QString& s) { return s.contains('\n') || s.contains('\r') || s.contains(QChar(0)); }

// A ']' would end the header early: "[a]b]" reads back as section a.
bool validSection(const QString& section) {
    const QString s = trim(section);
    return !s.isEmpty() && !hasLineBreak(s) && !s.contains(']');
}

// Each refused form would read back differently: '=' would split the key, a leading '[' would make
// a header and a leading ';' a comment.
bool validKey(const QString& key) {
    const QString k = trim(key);
    return !k.isEmpty() && !hasLineBreak(k) && !k.contains('=') && !k.startsWith('[') && !k.startsWith(';');
}

// The text to write so that reading gives the value back unchanged.
QString storedValue(const QString& value) {
    if (value.isEmpty()) return value;
    const bool blanks = isBlank(value.front()) || isBlank(value.back());
    // A value with a blank at either end, or one such as "x" in quotes that unquote would shorten,
    // is wrapped in double quotes; reading strips exactly that pair again.
    if (blanks || unquote(value).size() != value.size()) return '"' + value + '"';
    return value;
}

// Rewrites a document: untouched lines keep their bytes, changed lines are
// encoded when the file is written.
class Editor {
public:
    // Works on a copy, so the cached document stays as it was if the edit fails.
    explicit Editor(const Document& d) : doc_(d) {}

    const Document& doc() const { return doc_; }

    // A replaced line keeps its old line break.
    void setLine(int i, const QString& text) { doc_.lines[i] = changed(text, doc_.lines[i].eol); }
    void insertLine(int i, const QString& text) { doc_.lines.insert(i, changed(text, doc_.eol)); }
    // Callers remove lines from the highest index down, so the indices still to be removed do not
    // shift.
    void removeLine(int i) { doc_.lines.remove(i); }

    // Encodes the changed lines; false when the file's encoding cannot hold
    // them. An undetermined (ASCII) file takes the system code page, or UTF-8
    // when that fails or would be read back as UTF-8.
    bool finish(QByteArray* bytes) {
        // The old last line may have no break; once lines follow it, it takes the document's eol,
        // while the final line keeps whatever it has.
        for (int i = 0; i + 1 < doc_.lines.size(); ++i)
            if (doc_.lines[i].eol.isEmpty()) doc_.lines[i].eol = doc_.eol;
        if (doc_.encoding == Encoding::Undetermined) {
            // The code page is tried on a copy, so a failed attempt leaves the dirty texts in
            // place for the UTF-8 pass.
            Document trial = doc_;
            if (encodeAll(trial, Encoding::System)) {
                QByteArray out = join(trial);
                QByteArray bom;
                const Encoding seen = detect(out, &bom);
                // The code page result is kept only when detect reads it back as code page or
                // ASCII; a result that would be read as anything else falls through to UTF-8.
                if (seen == Encoding::Undetermined || seen == Encoding::System) {
                    trial.encoding = seen;
                    doc_ = std::move(trial);
                    *bytes = std::move(out);
                    return true;
                }
            }
            if (!encodeAll(doc_, Encoding::Utf8)) return false;
            *bytes = join(doc_);
            // An all-ASCII result stays Undetermined, so a later write can still choose the
            // encoding.
            doc_.encoding = allAscii(*bytes, 0) ? Encoding::Undetermined : Encoding::Utf8;
            return true;
        }
        if (!encodeAll(doc_, doc_.encoding)) return false;
        *bytes = join(doc_);
        QByteArray bom;
        // The whole output is checked, not only the changed lines, because detect judges the file
        // as one piece.
        if (doc_.encoding == Encoding::System && detect(*bytes, &bom) == Encoding::Utf8) {
            // What is left of the code page text would read as UTF-8: keep
            // its meaning by writing the whole file in UTF-8.
            for (Line& l : doc_.lines) {
                if (!l.dirty) l.text = decodeLine(l.raw, Encoding::System);
                l.dirty = true;
            }
            // The result is not checked because encodeLine always succeeds for UTF-8.
            encodeAll(doc_, Encoding::Utf8);
            doc_.encoding = Encoding::Utf8;
            *bytes = join(doc_);
        }
        return true;
    }

    // The document as written, ready for the cache.
    DocPtr result() {
        // Clears the edit state and rebuilds the index because line positions moved; doc_ is moved
        // out, so the editor cannot be used after this.
        for (Line& l : doc_.lines) {
            l.dirty = false;
            l.text.clear();
        }
        buildIndex(doc_);
        return std::make_shared<Document>(std::move(doc_));
    }

private:
    static Line changed(const QString& text, const QByteArray& eol) {
        Line line;
        line.eol = eol;
        line.text = text;
        line.dirty = true;
        classify(line, text);
        return line;
    }
    // Stops at the first line the encoding refuses; lines before it already hold new raw bytes.
    static bool encodeAll(Document& d, Encoding e) {
        for (Line& l : d.lines)
            if (l.dirty && !encodeLine(l.text, e, &l.raw)) return false;
        return true;
    }
    static QByteArray join(const Document& d) {
        QByteArray out = d.bom;
        for (const Line& l : d.lines) out += l.raw + l.eol;
        return out;
    }

    Document doc_;
};

// Finish, write, then cache: the cache gets the new document only after the write succeeded,
// stamped from the file now on disk.
bool commit(const QString& absPath, Editor& editor, QString* error) {
    QByteArray bytes;
    if (!editor.finish(&bytes)) {
        *error = failure_text(absPath, kNotEncodable);
        return false;
    }
    if (!write_file_atomically(absPath, bytes, error)) return false;
    Cache::instance().put(absPath, stampOf(absPath), editor.result(), bytes);
    return true;
}

// Visits the lines of every section named `section` (folded), headers excluded.
template <typename F> void forSectionLines(const Document& d, const QString& foldedSection, F f) {
    // Entries before the first header are never visited.
    bool inside = false;
    for (int i = 0; i < d.lines.size(); ++i) {
        const Line& l = d.lines[i];
        if (l.kind == Line::Header)
            inside = l.folded == foldedSection;
        else if (inside)
            f(i, l);
    }
}

}  // namespace

IniFile::IniFile(QString path) : path_(std::move(path)) {}

QString IniFile::refused() const { return failure_text(absolute(path_), kWouldForgeLines); }

// Why the file at `abs` is not rewritten when its current text cannot be had.
QString IniFile::unreadable(const QString& abs) const {
    // Checks the size again with stat, because get returns nullptr both for a file over the limit
    // and for one it cannot read.
    if (tooLarge()) return failure_text(abs, system_reason(kTooLargeToRead).arg(kSizeLimit));
    return failure_text(abs, kCannotBeRead);
}

bool IniFile::tooLarge() const { return stampOf(absolute(path_)).size > kSizeLimit; }

// An entry that is present with an empty value gives an empty string, not def.
QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
    DocPtr d = load(path_);
    const Line* e = findEntry(*d, section, key);
    return e ? e->value : def;
}

// For byte encodings the value is cut out of raw rather than re-encoded, so bytes the code page
// cannot convert both ways stay as they are. Trimming and unquoting repeat trim and unquote on
// bytes, and the split falls at the first '=', as in classify.
QByteArray IniFile::readBytes(const QString& section, const QString& key) const {
    DocPtr d = load(path_);
    const Line* e = findEntry(*d, section, key);
    if (!e) return {};
    // Raw UTF-16 bytes would be no use as a system string, so the decoded value is returned as
    // UTF-8.
    if (isWide(d->encoding)) return e->value.toUtf8();
    // '=' is no trail byte of a code page character.
    QByteArray v = e->raw.mid(e->raw.indexOf('=') + 1);
    qsizetype b = 0, end = v.size();
    while (b < end && isBlank(QChar::fromLatin1(v.at(b)))) ++b;
    while (end > b && isBlank(QChar::fromLatin1(v.at(end - 1)))) --end;
    v = v.mid(b, end - b);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.mid(1, v.size() - 2);
    return v;
}

// Accumulates in 64 bits and fails as soon as the value passes 32 bits, so it cannot overflow.
// Examples: "-0x10" gives -16 and "$ff" gives 255, while "0x" has no digit and "+-1" stops at the
// second sign, so both fail.
bool IniFile::parseInteger(const QString& text, int* value) {
    const QString t = trim(text);
    qsizetype i = 0;
    const qsizetype n = t.size();
    bool negative = false;
    if (i < n && (t.at(i) == '-' || t.at(i) == '+')) negative = t.at(i++) == '-';
    int base = 10;
    if (i + 1 < n && t.at(i) == '0' && (t.at(i + 1) == 'x' || t.at(i + 1) == 'X')) {
        base = 16;
        i += 2;
    } else if (i < n && t.at(i) == '$') {
        base = 16;
        ++i;
    }
    quint64 v = 0;
    int digits = 0;
    for (; i < n; ++i) {
        // Only ASCII digits count, because digitValue would also accept digits from other scripts.
        const int dv = t.at(i).unicode() < 128 ? QChar(t.at(i)).digitValue() : -1;
        int d = dv;
        if (base == 16 && d < 0) {
            const char16_t c = t.at(i).unicode();
            if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
        }
        if (d < 0) break;
        v = v * base + quint64(d);
        if (v > 0xFFFFFFFFull) return false;
        ++digits;
    }
    // "12px" is no number: the whole value must be one.
    if (digits == 0 || i < n) return false;
    if (negative) {
        // The lowest value accepted is -2147483648: 0x80000000 negated in 64 bits still fits an
        // int.
        if (v > 0x80000000ull) return false;
        *value = int(-qint64(v));
    } else {
        // Above INT_MAX wraps, as the unsigned result of the Windows call does
        // (colours such as 0xFFFFFFFF read back as -1).
        *value = int(quint32(v));
    }
    return true;
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const {
    DocPtr d = load(path_);
    const Line* e = findEntry(*d, section, key);
    int v = def;
    if (!e || !parseInteger(e->value, &v)) return def;
    return v;
}

// Any nonzero number is true; text that is not a number, such as "true", gives def.
bool IniFile::readBool(const QString& section, const QString& key, bool def) const {
    return readInteger(section, key, def ? 1 : 0) != 0;
}

// Names are checked before the file is read. An existing entry is rewritten in place. Otherwise
// the new line goes after the last entry of the first block with the section's name, or a new
// header and line are appended at the end.
bool IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    error_.clear();
    if (!validSection(section) || !validKey(key) || hasLineBreak(value)) {
        error_ = refused();
        return false;
    }
    const QString abs = absolute(path_);
    DocPtr cur = Cache::instance().get(abs);
    if (!cur) {  // present but unreadable: never overwrite it blind
        error_ = unreadable(abs);
        return false;
    }
    Editor ed(*cur);
    const Document& d = ed.doc();
    const QString stored = storedValue(value);
    if (const Line* e = findEntry(d, section, key)) {
        // Pointer difference gives the line index in the editor's own copy, which is the copy
        // findEntry searched.
        const int i = int(e - d.lines.data());
        // Keep the key as spelled and any blanks around '='.
        const QString text = decodeLine(e->raw, d.encoding);
        // Example: "Key = old" keeps "Key = " and becomes "Key = new".
        qsizetype v = text.indexOf('=') + 1;
        while (v < text.size() && (text.at(v) == ' ' || text.at(v) == '\t')) ++v;
        ed.setLine(i, text.left(v) + stored);
    } else {
        const QString line = trim(key) + '=' + stored;
        auto h = d.headers.constFind(fold(trim(section)));
        if (h != d.headers.constEnd()) {
            int at = *h;
            // Only the first block is scanned, up to the next header. Comments or blank lines
            // after its last entry stay below the new line, and a block with no entries gets the
            // line right after its header.
            for (int j = at + 1; j < d.lines.size() && d.lines[j].kind != Line::Header; ++j)
                if (d.lines[j].kind == Line::Entry) at = j;
            ed.insertLine(at + 1, line);
        } else {
            // d refers to the editor's document, so the second insert sees the size grown by the
            // header.
            ed.insertLine(int(d.lines.size()), '[' + trim(section) + ']');
            ed.insertLine(int(d.lines.size()), line);
        }
    }
    return commit(abs, ed, &error_);
}

bool IniFile::writeInteger(const QString& section, const QString& key, int value) {
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString& section, const QString& key, bool value) {
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// A header in any spelling counts, even when its section holds no entries.
bool IniFile::sectionExists(const QString& section) const { return load(path_)->headers.contains(fold(trim(section))); }

bool IniFile::valueExists(const QString& section, const QString& key) const {
    return findEntry(*load(path_), section, key) != nullptr;
}

// Lists each section once, spelt as its first header, in file order.
QStringList IniFile::readSections() const {
    DocPtr d = load(path_);
    QStringList out;
    for (int i = 0; i < d->lines.size(); ++i) {
        const Line& l = d->lines[i];
        if (l.kind == Line::Header && d->headers.value(l.folded) == i) out << l.name;
    }
    return out;
}

// Lists each key once, in order of its first occurrence across all blocks of the section;
// comparing with entries skips later duplicates.
QStringList IniFile::readSection(const QString& section) const {
    DocPtr d = load(path_);
    const QString sec = fold(trim(section));
    QStringList out;
    forSectionLines(*d, sec, [&](int i, const Line& l) {
        if (l.kind == Line::Entry && d->entries.value(entryKey(sec, l.folded)) == i) out << l.name;
    });
    return out;
}

// Accepts only keys that QString::number gives back unchanged, so "07" and "+7" are skipped. Each
// value comes from the first occurrence of its key, and the list is sorted by number.
QList<std::pair<int, QString>> IniFile::numberedValues(const QString& section, int count) const {
    DocPtr d = load(path_);
    const QString sec = fold(trim(section));
    QList<std::pair<int, QString>> found;
    forSectionLines(*d, sec, [&](int i, const Line& l) {
        if (l.kind != Line::Entry || d->entries.value(entryKey(sec, l.folded)) != i) return;
        bool ok = false;
        const int n = l.name.toInt(&ok);
        if (ok && n >= 0 && n < count && QString::number(n) == l.name) found.append({n, l.value});
    });
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return found;
}

QList<int> IniFile::numberedKeys(const QString& section, int count) const {
    QList<int> keys;
    for (const auto& entry : numberedValues(section, count)) keys << entry.first;
    return keys;
}

// An absent section counts as success, and the file is not touched. Every block with the name is
// removed, from its header up to the line before the next header, comments inside included.
bool IniFile::eraseSection(const QString& section) {
    error_.clear();
    if (!validSection(section)) {
        error_ = refused();
        return false;
    }
    const QString abs = absolute(path_);
    DocPtr cur = Cache::instance().get(abs);
    if (!cur) {
        error_ = unreadable(abs);
        return false;
    }
    const QString sec = fold(trim(section));
    if (!cur->headers.contains(sec)) return true;
    // A header and every line up to the next header go.
    QVector<int> doomed;
    bool inside = false;
    for (int i = 0; i < cur->lines.size(); ++i) {
        const Line& l = cur->lines[i];
        if (l.kind == Line::Header) inside = l.folded == sec;
        if (inside) doomed << i;
    }
    Editor ed(*cur);
    // Removal runs from the last index so that earlier indices do not shift.
    for (int j = int(doomed.size()) - 1; j >= 0; --j) ed.removeLine(doomed[j]);
    return commit(abs, ed, &error_);
}

// Removes every occurrence of the key in every block of the section, not only the first one that
// reads find.
bool IniFile::deleteKey(const QString& section, const QString& key) {
    error_.clear();
    if (!validSection(section) || !validKey(key)) {
        error_ = refused();
        return false;
    }
    const QString abs = absolute(path_);
    DocPtr cur = Cache::instance().get(abs);
    if (!cur) {
        error_ = unreadable(abs);
        return false;
    }
    // When there is nothing to delete, it returns true without writing.
    if (!findEntry(*cur, section, key)) return true;
    const QString k = fold(trim(key));
    QVector<int> doomed;
    forSectionLines(*cur, fold(trim(section)), [&](int i, const Line& l) {
        if (l.kind == Line::Entry && l.folded == k) doomed << i;
    });
    Editor ed(*cur);
    for (int j = int(doomed.size()) - 1; j >= 0; --j) ed.removeLine(doomed[j]);
    return commit(abs, ed, &error_);
}

}  // namespace plat
