#include "platform/richtext/paste.h"

#include "platform/file_failure.h"
#include "platform/file_names.h"
#include "platform/image_size.h"
#include "platform/richtext/files.h"
#include "platform/richtext/paste_clean.h"
#include "platform/richtext/picture_reading.h"
#include "platform/richtext/pictures.h"
#include "platform/richtext/rtf.h"
#include "platform/richtext/text_limits.h"
#include "platform/richtext/textfile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>
#include <QTextDocumentFragment>
#include <QUrl>
#include <algorithm>

namespace richtext {

namespace {

QString pastedPictureName() { return plat::picture_text("PastedPicture", "the pasted picture", "粘贴的图片"); }
QString pastedContentName() { return plat::picture_text("PastedContent", "what was pasted", "粘贴的内容"); }

using paste_detail::Settled;

enum class Source { Rtf, Html, Picture, Files, Text };

const QStringList& rtfFormats() {
    static const QStringList formats = {QStringLiteral("text/rtf"), QStringLiteral("application/rtf"),
                                        QStringLiteral("text/richtext")};
    return formats;
}

QString firstOf(const QMimeData& data, const QStringList& formats) {
    for (const QString& f : formats)
        if (data.hasFormat(f)) return f;
    return {};
}

// Picture formats offered, PNG first (what browsers and editors all give).
QStringList pictureFormats(const QMimeData& data) {
    QStringList out;
    for (const QString& f : data.formats())
        if (f.startsWith(QLatin1String("image/"), Qt::CaseInsensitive)) out << f;
    std::stable_partition(out.begin(), out.end(), [](const QString& f) { return f == QLatin1String("image/png"); });
    return out;
}

QStringList localFiles(const QMimeData& data) {
    QStringList out;
    if (!data.hasUrls()) return out;
    for (const QUrl& u : data.urls())
        if (u.isLocalFile()) out << u.toLocalFile();
    return out;
}

// What the data offers that the target could keep, in the order tried. With
// files on it, its plain text names them and is not taken.
std::vector<Source> sources(const QMimeData& data, const PasteRules& rules) {
    const bool editor = rules.target == PasteTarget::Editor;
    const QStringList files = localFiles(data);
    std::vector<Source> out;
    if (!firstOf(data, rtfFormats()).isEmpty()) out.push_back(Source::Rtf);
    if (data.hasHtml()) out.push_back(Source::Html);
    if (editor && !pictureFormats(data).isEmpty()) out.push_back(Source::Picture);
    if (!files.isEmpty()) out.push_back(Source::Files);
    if (files.isEmpty() && data.hasText()) out.push_back(Source::Text);
    return out;
}

// Qt reads HTML whole before anything can be counted; HTML far longer than
// the text that may still go in (16 characters of markup to one of text) is
// left for the plain text that comes with it.
bool tooLongToRead(const QString& html, qsizetype maxCharacters) {
    return maxCharacters >= 0 && html.size() / 16 > maxCharacters;
}

// Whether plain text holds more characters than `max` once each line end is
// one paragraph end ("\r\n" two units for one): told by its length alone
// when it is twice as long.
bool moreText(const QString& text, qsizetype max) {
    if (text.size() <= max) return false;
    return text.size() / 2 > max || text.size() - text.count(QLatin1String("\r\n")) > max;
}

// Qt makes every cell of an HTML table before anything can be left out, some
// 10 to 40 thousand a second: a page with more cells than a document may hold
// is not read as HTML.
bool tooManyCells(const QString& html) {
    return html.count(QLatin1String("<td"), Qt::CaseInsensitive) + html.count(QLatin1String("<th"), Qt::CaseInsensitive) >
           kMaxTableCells;
}

QTextCharFormat typingFormat(const CharInfo& t) {
    QTextCharFormat f;
    f.setFontFamilies({t.fontName});
    f.setFontPointSize(t.size);
    f.setFontWeight(t.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(t.italic);
    f.setFontUnderline(t.underline);
    f.setForeground(plat::toQColor(t.colour));
    return f;
}

// The refusal of text past the limit: the box's whole limit, not what is left.
QString tooMuchFor(const PasteRules& rules) {
    return tooMuchText(rules.characterLimit >= 0 ? rules.characterLimit : rules.maxCharacters);
}

// A file of a drop or a paste: a picture (what a picture reader takes by its
// first bytes) into the editor, any other file as the editor's insert reads
// it (documentKindOf, text by the one rule), within what the paste may still
// bring. Empty when it went in, else why not ("<file>: <reason>"). Nothing
// opens a name before it is known to be a regular file.
QString insertFile(QTextCursor& c, const QString& path, const PasteRules& rules) {
    QByteArray head;
    QString why;
    if (!readDocumentHead(path, &head, &why)) return why;
    QBuffer buffer(&head);
    buffer.open(QIODevice::ReadOnly);
    if (plat::pictureReaderUsed(QImageReader::imageFormat(&buffer))) {
        // The subtitle holds text only.
        if (rules.target != PasteTarget::Editor) return plat::failure_text(path, plat::kNotTextDocument);
        QByteArray bytes;
        if (!readPictureFile(path, &bytes, &why)) return why;
        return insertPicture(c, bytes, 0, 0, &why) ? QString() : plat::failure_text(path, why);
    }
    // Each document on a paragraph of its own; text without a format of its
    // own takes the typing format, as it would inserted at the caret.
    const bool apart = !c.atStart();
    if (apart) c.insertBlock();
    const qsizetype max = rules.maxCharacters;
    const qsizetype left = max < 0 ? -1 : std::max<qsizetype>(0, max - documentCharacters(c.document()));
    c.setCharFormat(typingFormat(rules.typing));
    if (insertDocumentFile(c, path, TextEncoding::Detect, &why, left)) return QString();
    if (apart) c.deletePreviousChar();
    // The box's whole limit, not what was left of it.
    return plat::named_failure(path, left >= 0 && why == tooMuchText(left) ? tooMuchFor(rules) : why);
}

// Reads one source into `doc`, which has no layout: nothing in it is drawn,
// and no picture it names is fetched. False when the source does not read;
// *refusal then tells why when the operator should know (text beyond the
// limit, files that are no regular files).
bool read(const QMimeData& data, Source source, const Settled& s, TextDocument& doc, QStringList* refusal) {
    const bool editor = s.rules.target == PasteTarget::Editor;
    const qsizetype max = s.rules.maxCharacters;
    QTextCursor c(&doc);
    switch (source) {
    case Source::Rtf: {
        QString error;
        if (readRtf(&doc, data.data(firstOf(data, rtfFormats())), &error,
                    editor ? RtfPictures::Read : RtfPictures::Skip, max))
            return true;
        if (max >= 0 && error == tooMuchText(max)) refusal->append(tooMuchFor(s.rules));
        return false;
    }
    case Source::Html: {
        const QString html = data.html();
        if (tooManyCells(html)) return false;
        if (tooLongToRead(html, max)) {
            refusal->append(tooMuchFor(s.rules));
            return false;
        }
        doc.setHtml(html);
        return true;
    }
    case Source::Picture: {
        // Each format is the same picture: one reason is enough.
        QString why;
        for (const QString& f : pictureFormats(data))
            if (insertPicture(c, data.data(f), 0, 0, why.isEmpty() ? &why : nullptr)) return true;
        if (!why.isEmpty()) refusal->append(QStringLiteral("%1: %2").arg(pastedPictureName(), why));
        return false;
    }
    case Source::Files:
        // Each file goes in or is named; together they take no more than
        // the box may still take, each file refused that would go past it.
        for (const QString& path : localFiles(data))
            if (const QString why = insertFile(c, path, s.rules); !why.isEmpty()) refusal->append(why);
        return true;
    case Source::Text: {
        const QString text = data.text();
        if (max >= 0 && moreText(text, max)) {
            refusal->append(tooMuchFor(s.rules));
            return false;
        }
        c.setCharFormat(typingFormat(s.rules.typing));
        return insertText(c, text);
    }
    }
    return false;
}

}  // namespace

bool canPaste(const QMimeData& data, const PasteRules& rules) { return !sources(data, rules).empty(); }

std::unique_ptr<TextDocument> pastedDocument(const QMimeData& data, const PasteRules& rules, QString* refusal) {
    if (refusal) refusal->clear();
    const std::vector<Source> tried = sources(data, rules);
    if (tried.empty()) return nullptr;
    const Settled settled = paste_detail::settle(rules);
    QStringList refused;
    for (Source source : tried) {
        TextDocument read_in;
        if (!read(data, source, settled, read_in, &refused)) continue;
        auto clean = std::make_unique<TextDocument>();
        setupDocument(clean.get());
        paste_detail::cleanInto(read_in, *clean, settled);
        // A paste is one act the operator waits for: its pictures are read
        // now, and each that cannot be is named.
        readPictures(clean.get());
        // The read and its copy hold the same pictures: what was made smaller
        // is told once, as the copy that goes in has it.
        PictureReport first = pictureReport(&read_in);
        const PictureReport copy = pictureReport(clean.get());
        if (copy.reduced > 0) first.reduced = 0;
        refused += first.lines(pastedContentName());
        refused += copy.lines(pastedContentName());
        if (rules.maxCharacters >= 0 && documentCharacters(clean.get()) > rules.maxCharacters) {
            refused.append(tooMuchFor(rules));
            continue;
        }
        if (!clean->isEmpty()) {
            mapDocumentFonts(clean.get());
            // A source too long to read that another source made up for is
            // no refusal; the files left out are.
            if (rules.maxCharacters >= 0) refused.removeAll(tooMuchFor(rules));
            if (refusal) *refusal = refused.join(QLatin1Char('\n'));
            return clean;
        }
    }
    refused.removeDuplicates();
    if (refusal) *refusal = refused.join(QLatin1Char('\n'));
    return nullptr;
}

void insertDocument(QTextCursor& cursor, const QTextDocument& from) {
    if (from.isEmpty()) return;
    copyPictures(from, *cursor.document());
    mapDocumentFonts(cursor.document());
    cursor.insertFragment(QTextDocumentFragment(&from));
}

std::unique_ptr<TextDocument> selectedDocument(const QTextCursor& selection) {
    auto doc = std::make_unique<TextDocument>();
    setupDocument(doc.get());
    if (!selection.hasSelection()) return doc;
    copyPictures(*selection.document(), *doc);
    QTextCursor c(doc.get());
    c.insertFragment(selection.selection());
    return doc;
}

}  // namespace richtext
