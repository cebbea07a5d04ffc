/*
 * Classifies content files by extension, reads text documents for page and subtitle regions
 * through richtext::readDocumentKind, and vets a file chosen for a region before it is taken. The
 * loaders share read_document_as, which puts RTF and RVT into the rich document and plain text
 * into the plain one. Path helpers find an unused numbered name and create an empty subtitle file.
 * begin_item and file_record write an item's opening bytes. The report functions pass their text
 * through region_line, so each message names the program and the region.
 */
#include "render/content_files.h"

#include <QFileInfo>
#include <QStringList>
#include <QTextCursor>
#include <cerrno>
#include <memory>

#include "model/message_text.h"
#include "model/picture/picture.h"
#include "platform/file_failure.h"
#include "platform/file_names.h"
#include "platform/richtext/document.h"
#include "platform/richtext/files.h"
#include "platform/richtext/picture_reading.h"
#include "platform/richtext/rtf.h"
#include "platform/richtext/rvt.h"
#include "platform/richtext/text_document.h"
#include "platform/richtext/text_limits.h"
#include "platform/richtext/textfile.h"
#include "render/play_bytes.h"
#include "render/play_file_header.h"
#include "render/render_messages.h"

namespace render {

// Only the file name is tested, so a name with no dot is none whatever its folder is called. A
// dotted name that documentKind does not map to a text kind, such as "logo.png", counts as a
// picture; content_file_refusal then checks it with picture_kind_for_path.
content_kind content_kind_of(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    if (!name.contains(QLatin1Char('.'))) return content_kind::none;
    switch (richtext::documentKind(path)) {
    case richtext::DocumentKind::Rvt:
        return content_kind::rvt;
    case richtext::DocumentKind::Rtf:
        return content_kind::rtf;
    case richtext::DocumentKind::Txt:
        return content_kind::txt;
    case richtext::DocumentKind::None:
        break;
    }
    return content_kind::picture;
}

QString content_path(const file_struct& file) { return file.path.str(); }

namespace {

constexpr message_text kNotSubtitle{"NotSubtitleDocument", "not a subtitle document", u"不是字幕文档"};
constexpr message_text kNotRegionContent{
    "NotRegionContent",
    "no picture or document a region reads (it reads .rvt, .rtf, .txt, .gif, .jpg, .png, .bmp, .ico and .tif files)",
    u"不是窗口能读取的图片或文档(窗口读取 .rvt、.rtf、.txt、.gif、.jpg、.png、.bmp、.ico、.tif 文件)"};

// Plain text as the text editor takes it in: each line a paragraph in its
// normal text ("宋体" 12 pt, red).
bool load_plain_text(QTextDocument* doc, const QString& path, QString* error, qsizetype max_characters) {
    // The file is read before the document is cleared, so a failed read leaves doc untouched.
    QString text;
    if (!richtext::readTextFile(path, richtext::TextEncoding::Detect, &text, error, max_characters)) return false;
    richtext::clearDocument(doc);
    QTextCursor cursor(doc);
    // Both the cursor's and the block's character format are set, so the first paragraph and every
    // inserted line carry the normal text format.
    cursor.setCharFormat(richtext::normalTextFormat());
    cursor.setBlockCharFormat(richtext::normalTextFormat());
    return richtext::insertText(cursor, text);
}

// Reads a document file of the kind richtext::readDocumentKind found: RTF
// or our own format into `rich`, plain text into `plain`. The document read,
// or nullptr with *error.
QTextDocument* read_document_as(richtext::DocumentKind kind, QTextDocument* rich, QTextDocument* plain,
                                const QString& path, QString* error) {
    // Every loader gets the same open limit, whatever the kind.
    constexpr qsizetype max = richtext::kMaxOpenCharacters;
    switch (kind) {
    case richtext::DocumentKind::Txt:
        return load_plain_text(plain, path, error, max) ? plain : nullptr;
    case richtext::DocumentKind::Rvt:
        // The rich document is cleared before an RVT or RTF load so the load starts empty; plain
        // text clears its document inside load_plain_text, after reading.
        richtext::clearDocument(rich);
        return richtext::loadRvtFile(rich, path, error, max) ? rich : nullptr;
    case richtext::DocumentKind::Rtf:
        richtext::clearDocument(rich);
        return richtext::loadRtfFile(rich, path, error, max) ? rich : nullptr;
    case richtext::DocumentKind::None:
        break;
    }
    // With no text kind found, the error is the system text for a file that is no text document.
    if (error) *error = plat::system_reason(plat::kNotTextDocument);
    return nullptr;
}

// An image/text region's document, read as every road reads a file: a
// ".txt" that holds RTF (a subtitle's, saved so) is RTF, not its markup.
QTextDocument* read_page_document(QTextDocument* rich, QTextDocument* plain, const QString& path, QString* error) {
    richtext::DocumentKind kind = richtext::DocumentKind::None;
    // Nothing is loaded when readDocumentKind fails.
    if (!richtext::readDocumentKind(path, &kind, error)) return nullptr;
    return read_document_as(kind, rich, plain, path, error);
}

QString send_limit_notice(const QString& path, const QTextDocument* doc, qsizetype limit) {
    // Returns empty within the limit, so the caller can drop it. For example, 1200 characters
    // against a limit of 1000 gives "<path>: <too much text>".
    if (richtext::documentCharacters(doc) <= limit) return QString();
    return plat::failure_text(path, richtext::tooMuchText(limit));
}

}  // namespace

QTextDocument* load_page_document(work_pictures& work, const QString& path, QString* error) {
    // work.page takes RTF and RVT, work.rve1 plain text, so the returned pointer tells which of
    // the two holds the page.
    QTextDocument* doc = read_page_document(&work.page, &work.rve1, path, error);
    // Pages are drawn on black, whatever background the document brings.
    if (doc) richtext::setBackgroundColour(doc, std::nullopt);
    return doc;
}

bool load_subtitle_file(QTextDocument* doc, const QString& path, QString* error) {
    // The extension gate comes first: a ".rvt" or a picture is refused as no subtitle before any
    // byte is read.
    const content_kind kind = content_kind_of(path);
    if (kind != content_kind::rtf && kind != content_kind::txt) {
        if (error) *error = language_text_or(kNotSubtitle);
        return false;
    }
    richtext::DocumentKind read_as = richtext::DocumentKind::None;
    QByteArray head;
    if (!richtext::readDocumentKind(path, &read_as, error, &head)) return false;
    // head holds the bytes readDocumentKind looked at; none at all means an empty file, which
    // gives an empty document rather than a read error.
    if (head.isEmpty()) {
        // An empty file loses nothing to the RTF saved into it.
        richtext::clearDocument(doc);
        return true;
    }
    // The same document is both the rich and the plain target, since a subtitle has one document
    // whatever its kind.
    return read_document_as(read_as, doc, doc, path, error) != nullptr;
}

QString content_file_refusal(const QString& path, bool subtitle, QString* told) {
    // A name that names nothing is the region's to show as missing.
    if (!QFileInfo::exists(path)) return QString();
    QString why = plat::regular_file_refusal(path);
    if (!why.isEmpty()) return why;
    const content_kind kind = content_kind_of(path);
    // For an image/text region, "notes" (no dot) or "x.png" whose picture kind is None is refused
    // by name. A picture that passes is not read here.
    if (!subtitle && (kind == content_kind::none ||
                      (kind == content_kind::picture && picture_kind_for_path(path) == PictureKind::None)))
        return plat::failure_text(path, language_text_or(kNotRegionContent));
    if (!subtitle && kind == content_kind::picture) return QString();
    // Read as the region will read it, into a document nothing shows.
    richtext::TextDocument doc;
    richtext::setupDocument(&doc);
    QString error;
    // A subtitle goes through load_subtitle_file, so a picture extension is refused there with
    // kNotSubtitle.
    const bool read = subtitle ? load_subtitle_file(&doc, path, &error)
                               : read_page_document(&doc, &doc, path, &error) != nullptr;
    if (!read) return plat::named_failure(path, error);
    if (told) {
        // What the reading found (damage) and what the region cannot send,
        // told at once as a paste tells it: the file is still taken, to be
        // shortened.
        const QString damage = richtext::takeDocumentDamage(&doc);
        // Empty entries are dropped before joining. A file with no damage whose text is over the
        // limit leaves *told as a single limit line.
        QStringList notes{damage.isEmpty() ? QString() : plat::failure_text(path, damage),
                          send_limit_notice(path, &doc,
                                            subtitle ? richtext::kMaxSubtitleCharacters
                                                     : richtext::kMaxDocumentCharacters)};
        notes.removeAll(QString());
        *told = notes.join(QLatin1Char('\n'));
    }
    return QString();
}

bool load_subtitle_document(work_pictures& work, const QString& path, QString* error) {
    return load_subtitle_file(&work.redt_1, path, error);
}

QString free_numbered_path(const QString& folder, const QString& stem, int program_index, const QString& extension,
                           int last) {
    // Tries n from 0 upward, so last 200 gives 201 candidates. Folder "/p/", stem "Subtitle",
    // program 3 and ".rtf" give "/p/Subtitle_3_0.rtf" first. The folder is joined as given, so it
    // must end in a separator.
    for (int n = 0; n <= last; ++n) {
        const QString path = folder + stem + QLatin1Char('_') + QString::number(program_index) + QLatin1Char('_') +
                             QString::number(n) + extension;
        // exists() follows links and reports false for a dangling one, so isSymLink() is checked
        // too and such a name is skipped.
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) return path;
    }
    return QString();
}

QString free_subtitle_path(const QString& folder, int program_index) {
    return free_numbered_path(folder, QStringLiteral("Subtitle"), program_index, QStringLiteral(".rtf"), 200);
}

bool create_subtitle_file(const QString& path, QString* error) {
    // An existing file is refused with the EEXIST reason instead of being overwritten.
    if (QFileInfo::exists(path)) {
        if (error) *error = plat::system_reason(EEXIST);
        return false;
    }
    QTextDocument doc;
    richtext::setupDocument(&doc);
    QTextCursor cursor(&doc);
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral(u"宋体")});
    format.setFontPointSize(12);
    // Selecting the whole empty document and merging into both the character and the block
    // character format gives its one paragraph 宋体 12 pt, which saveRtfFile then writes out.
    cursor.select(QTextCursor::Document);
    cursor.mergeCharFormat(format);
    cursor.mergeBlockCharFormat(format);
    return richtext::saveRtfFile(&doc, path, error);
}

qsizetype begin_item(QByteArray& out, char letter, const window_struct& region) {
    // resize(0) empties the array but keeps its storage for the next item.
    out.resize(0);
    out += play_file_header(KIND_ITEM, letter);
    out += utf16NameField(region.Panel_Name.str());
    // The offset is taken before the 32 zero bytes are appended, so it points at the block's first
    // byte for the caller to fill.
    const qsizetype block = out.size();
    out += QByteArray(32, '\0');
    return block;
}

QByteArray file_record(const file_struct& file, u8 byte9) {
    // Five single bytes, two 16-bit stays, byte9 and six zeros make the 16 bytes passed to
    // ByteWriter.
    ByteWriter w(16);
    w.u8(0xCC);
    w.u8(unsigned(file.In_Action));
    w.u8(unsigned(file.In_Speed));
    w.u8(unsigned(file.Algin));
    w.u8(unsigned(file.Rotate));
    w.be16(unsigned(file.Stay));
    w.be16(unsigned(file.Enter_Stay));
    w.u8(byte9);
    w.zeros(6);
    return w.bytes();
}

namespace {
constexpr message_text kRegionLine{"RegionLine", "[ %1 ] [ %2 ]: %3", u"[ %1 ] 的 [ %2 ] %3"};
constexpr message_text kCannotOpen{"CannotOpenFile", "cannot open the file %1", u"无法打开文件 %1"};
constexpr message_text kNoPicture{"NoReadablePicture", "it is no picture that can be read", u"不是可以读取的图片"};
constexpr message_text kNoDocument{"NoReadableDocument", "it is no document that can be read", u"不是可以读取的文档"};
constexpr message_text kContentArea{"ContentAreaInvalid",
                                    "its content area of %1 x %2 is not valid; the play files cannot be written!",
                                    u"的内容区域 %1 x %2 无效,无法生成节目文件!"};
constexpr message_text kAboveLimit{"AboveLimit",
                                   "its %1 of %2 is above the limit of %3; the play files cannot be written!",
                                   u"的%1 %2 超过上限 %3,无法生成节目文件!"};
constexpr message_text kTextAboveLimit{
    "TextAboveLimit",
    "its file %1 holds %2 characters, more than the %3 a region can send; the play files cannot be written!",
    u"的文件 %1 有 %2 个字符,超过窗口所能发送的上限 %3,无法生成节目文件!"};

QString region_line(const window_struct& region, const QString& text) {
    // A region with no owner gets an empty program name instead of failing.
    const QString program = region.owner ? region.owner->Program_Name.str() : QString();
    // One multi-argument call: a "%1" inside a name stays text.
    return language_text_or(kRegionLine).arg(program, region.Panel_Name.str(), text);
}

// The file and why it cannot be read: the reader's own error when there is
// one; else the system's reason when it is no regular file or cannot be
// opened (nothing else is opened), else that its content is not what its
// name says.
QString unreadable_text(const QString& path, const QString& error) {
    // The reader's error comes first. Otherwise the file is checked as a regular file, then for
    // reading, and only when both pass is its content blamed, as picture or document by
    // content_kind_of.
    if (!error.isEmpty()) return language_text_or(kCannotOpen).arg(plat::named_failure(path, error));
    QString why = plat::regular_file_refusal(path);
    if (why.isEmpty()) why = plat::read_failure(path);
    if (why.isEmpty())
        why = plat::failure_text(
            path, language_text_or(content_kind_of(path) == content_kind::picture ? kNoPicture : kNoDocument));
    return language_text_or(kCannotOpen).arg(why);
}
}  // namespace

void report_region(const window_struct& region, const QString& text) { show_message(region_line(region, text)); }

bool content_size_fits(const window_struct& region) {
    const int w = region.content_rect.width, h = region.content_rect.height;
    // Both sides must be 1..65535, so 0 x 10 or 70000 x 10 is reported and refused.
    if (w >= 1 && h >= 1 && w <= kMaxField16 && h <= kMaxField16) return true;
    report_region(region, language_text_or(kContentArea).arg(QString::number(w), QString::number(h)));
    return false;
}

void report_unreadable(const window_struct& region, const QString& path, const QString& error) {
    report_region(region, unreadable_text(path, error));
}

void note_content_not_written(const window_struct& region, const QString& path, const QString& why) {
    note_file_not_written(region_line(region, unreadable_text(path, why)));
}

void note_document_notes(const window_struct& region, QTextDocument* doc, const QString& path) {
    // Each line documentNotes returns is logged on its own, prefixed with program and region.
    for (const QString& line : richtext::documentNotes(doc, path, richtext::takeDocumentDamage(doc)))
        note_file_not_written(region_line(region, line));
}

bool text_fits_region(const window_struct& region, const QString& path, const QTextDocument* doc, qsizetype limit) {
    const qsizetype characters = richtext::documentCharacters(doc);
    // Nothing is reported within the limit. For example, 1200 characters against 1000 reports the
    // path, 1200 and 1000.
    if (characters <= limit) return true;
    // One multi-argument call: a "%2" inside the path stays text.
    report_region(region,
                  language_text_or(kTextAboveLimit).arg(path, QString::number(characters), QString::number(limit)));
    return false;
}

void report_too_large(const window_struct& region, const QString& what, qint64 value, qint64 limit) {
    // Value and limit are 64-bit, so a size past 32 bits, such as one above kMaxItemBytes, prints
    // in full.
    report_region(region, language_text_or(kAboveLimit).arg(what, QString::number(value), QString::number(limit)));
}

}  // namespace render
