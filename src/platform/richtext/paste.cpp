#include "platform/richtext/paste.h"

#include "platform/image_size.h"
#include "platform/richtext/paste_clean.h"
#include "platform/richtext/pictures.h"
#include "platform/richtext/rtf.h"
#include "platform/richtext/textfile.h"

#include <QImageReader>
#include <QMimeData>
#include <QTextDocumentFragment>
#include <QUrl>
#include <algorithm>

namespace richtext {

namespace {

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
    const bool files = !localFiles(data).isEmpty();
    std::vector<Source> out;
    if (!firstOf(data, rtfFormats()).isEmpty()) out.push_back(Source::Rtf);
    if (data.hasHtml()) out.push_back(Source::Html);
    if (editor && !pictureFormats(data).isEmpty()) out.push_back(Source::Picture);
    if (editor && files) out.push_back(Source::Files);
    if (!files && data.hasText()) out.push_back(Source::Text);
    return out;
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

// Reads one source into `doc`, which has no layout: nothing in it is drawn,
// and no picture it names is fetched. False when the source does not read.
bool read(const QMimeData& data, Source source, const Settled& s, TextDocument& doc) {
    const bool editor = s.rules.target == PasteTarget::Editor;
    QTextCursor c(&doc);
    switch (source) {
    case Source::Rtf:
        return readRtf(&doc, data.data(firstOf(data, rtfFormats())), nullptr,
                       editor ? RtfPictures::Read : RtfPictures::Skip);
    case Source::Html: {
        const QString html = data.html();
        if (tooManyCells(html)) return false;
        doc.setHtml(html);
        return true;
    }
    case Source::Picture:
        for (const QString& f : pictureFormats(data))
            if (insertPicture(c, data.data(f))) return true;
        return false;
    case Source::Files:
        for (const QString& path : localFiles(data)) {
            // Only what a picture reader takes by its first bytes is read.
            QByteArray bytes;
            if (plat::pictureReaderUsed(QImageReader::imageFormat(path)) && readPictureFile(path, &bytes))
                insertPicture(c, bytes);
        }
        return true;
    case Source::Text:
        c.setCharFormat(typingFormat(s.rules.typing));
        return insertText(c, data.text());
    }
    return false;
}

}  // namespace

bool canPaste(const QMimeData& data, const PasteRules& rules) { return !sources(data, rules).empty(); }

std::unique_ptr<TextDocument> pastedDocument(const QMimeData& data, const PasteRules& rules) {
    const std::vector<Source> tried = sources(data, rules);
    if (tried.empty()) return nullptr;
    const Settled settled = paste_detail::settle(rules);
    for (Source source : tried) {
        TextDocument read_in;
        if (!read(data, source, settled, read_in)) continue;
        auto clean = std::make_unique<TextDocument>();
        setupDocument(clean.get());
        paste_detail::cleanInto(read_in, *clean, settled);
        if (!clean->isEmpty()) {
            mapDocumentFonts(clean.get());
            return clean;
        }
    }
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
