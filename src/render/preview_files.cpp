// The file-based content of the preview: a page of an image/text region's
// current file, and the first line of a subtitle.
#include <QCoreApplication>
#include <QFileInfo>
#include <QPainter>
#include <QSet>
#include <QTimer>
#include <optional>

#include "model/picture/picture.h"
#include "render/content_files.h"
#include "render/page_render.h"
#include "model/services.h"
#include "platform/richtext/picture_reading.h"
#include "render/document_reads.h"
#include "render/picture_reads.h"
#include "render/preview_content.h"
#include "render/subtitle_item.h"

namespace render {

namespace {

void show_count(preview_context& c, int count) {
    c.region.current_file->page_count = count;
    c.panel.show_page_count(c.region, c.region.current_file_index + 1, count);
}

// What became of a document's pictures as the cache keeps it: put into
// words when told.
std::function<QString()> refusal_of(const richtext::PictureReport& report, const QString& path) {
    if (report.empty()) return {};
    return [report, path] { return report.lines(path).join(QLatin1Char('\n')); };
}

// Loads the document, has its pictures read and lays it out, once it is
// needed. Where pictures are read while the window goes on, a document whose
// pictures are not all in yet is laid out once they are (what a page holds,
// and so how many pages there are, depends on what they show).
class laid_out_document {
public:
    laid_out_document(preview_context& c, const QString& path, const QString& key, page_layout layout)
        : c_(c), path_(path), key_(key), layout_(layout) {}
    // The drawing holds the document's pictures no longer than it draws.
    ~laid_out_document() {
        pages_.reset();
        if (doc_) richtext::clearDocument(doc_);
    }

    // Null when the document does not load, or while its pictures are read
    // (waiting()).
    text_pages* pages() {
        if (!pages_ && !failed_ && !waiting_) {
            doc_ = load_page_document(c_.work, path_, nullptr);
            failed_ = !doc_;
            waiting_ = doc_ && !pictures_in(doc_);
            if (doc_ && !waiting_) pages_.emplace(doc_, c_.target.width(), c_.target.height(), layout_);
        }
        return pages_ ? &*pages_ : nullptr;
    }
    bool waiting() const { return waiting_; }
    // What became of its pictures, once it is laid out.
    const richtext::PictureReport& report() const { return report_; }

private:
    bool pictures_in(QTextDocument* doc) {
        if (!c_.documents || key_.isEmpty()) {
            richtext::readPictures(doc);
            return settled(doc);
        }
        std::vector<richtext::PictureWant> wants = richtext::picturesToRead(doc);
        // Reads once over leave what they could not read out, that once.
        std::map<QString, richtext::PictureRefusal> failed;
        if (c_.documents->take_over(key_, &failed)) {
            for (const auto& [name, why] : failed) richtext::notePictureFailure(doc, name, why);
            std::erase_if(wants, [&](const richtext::PictureWant& w) { return failed.count(w.name) != 0; });
        }
        if (wants.empty()) return settled(doc);
        if (!c_.documents->running(key_))
            c_.documents->start(key_, path_, std::move(wants), richtext::pictureReport(doc));
        c_.documents->want(&c_.region, key_);
        return false;
    }
    // Its pictures are all in, or told.
    bool settled(QTextDocument* doc) {
        report_ = richtext::pictureReport(doc);
        picture_unreadable(path_, refusal_of(report_, path_));
        return true;
    }

    preview_context& c_;
    const QString& path_;
    const QString key_;
    page_layout layout_;
    QTextDocument* doc_ = nullptr;
    richtext::PictureReport report_;
    std::optional<text_pages> pages_;
    bool failed_ = false;
    bool waiting_ = false;
};

void picture_note(gfx::Bitmap& target, const QString& text, plat::WinColor colour);
QString picture_words(const char* key, const char* english, const char* chinese);

preview_outcome reading_pictures(preview_context& c) {
    picture_note(c.target, picture_words("ReadingPictures", "Reading the pictures...", "正在读取图片..."), 0xFFFFFF);
    return preview_outcome::drawn;
}

preview_outcome text_page(preview_context& c, const QString& path) {
    file_struct& f = *c.region.current_file;
    const page_layout layout = page_layout_of(f.V_Align);
    const QString key = preview_cache::key_of(path, {c.target.width(), c.target.height(), int(layout)});
    laid_out_document doc(c, path, key, layout);

    const preview_cache::entry* counted = key.isEmpty() ? nullptr : c.cache.find(key);
    int count = 0;
    if (counted) {
        count = counted->count;
        picture_unreadable(path, counted->refusal);
    } else {
        if (!doc.pages()) return doc.waiting() ? reading_pictures(c) : preview_outcome::failed;
        count = doc.pages()->count();
        // A document drawn without a picture that failed for a reason not
        // its own is not kept: shown again, the picture is read again.
        if (!key.isEmpty() && !doc.report().readAgain)
            c.cache.put(key, {count, QImage(), refusal_of(doc.report(), path)});
    }
    show_count(c, count);
    if (f.current_page > count) f.current_page = 1;
    const int page = f.current_page >= 1 ? f.current_page : 1;
    if (page > count) return preview_outcome::drawn;

    const QString page_key = key.isEmpty() ? QString() : key + QStringLiteral("#page") + QString::number(page);
    if (const preview_cache::entry* drawn = page_key.isEmpty() ? nullptr : c.cache.find(page_key)) {
        c.target.image() = drawn->picture;
        return preview_outcome::drawn;
    }
    if (!doc.pages()) return doc.waiting() ? reading_pictures(c) : preview_outcome::failed;
    const gfx::Bitmap& drawn = doc.pages()->draw(page - 1, c.work);
    c.target.copyFrom(drawn, drawn.image().rect(), {0, 0});
    if (!page_key.isEmpty() && !doc.report().readAgain) c.cache.put(page_key, {count, c.target.image().copy(), {}});
    return preview_outcome::drawn;
}

// A short text in the middle of the target: that the picture is being
// read, or that it cannot be.
void picture_note(gfx::Bitmap& target, const QString& text, plat::WinColor colour) {
    gfx::Canvas c(target);
    c.font = gfx::LogFont{QStringLiteral("Tahoma"), 8};
    c.font.color = colour;
    c.brush.style = gfx::BrushStyle::Clear;
    const QSize e = c.textExtent(text);
    c.textOut((target.width() - e.width()) / 2, (target.height() - e.height()) / 2, text);
}

QString picture_words(const char* key, const char* english, const char* chinese) {
    return plat::picture_text(key, english, chinese);
}

// A picture that cannot be read: black with a red note, in the windows'
// language of the moment (a cached mark would keep the language it was read in).
void mark_unreadable(gfx::Bitmap& page) {
    page.fill(0);
    picture_note(page, picture_words("Unreadable", "Picture cannot be read", "图片无法读取"), 0x0000FF);
}

void show_entry(preview_context& c, const QString& path, const preview_cache::entry& e) {
    if (!e.refusal)
        c.target.image() = e.picture;
    else
        mark_unreadable(c.target);
    picture_unreadable(path, e.refusal);
    show_count(c, e.count == 0 ? 1 : e.count);
}

preview_outcome picture_page(preview_context& c, const QString& path) {
    // The stored page counts from 1, the loader's frames from 0: the frame
    // shown is the one the play file holds as that page.
    const int frame = std::max(0, c.region.current_file->current_page - 1);
    const QString key = preview_cache::key_of(path, {c.target.width(), c.target.height(), frame});
    if (const preview_cache::entry* drawn = key.isEmpty() ? nullptr : c.cache.find(key)) {
        show_entry(c, path, *drawn);
        return preview_outcome::drawn;
    }
    if (key.isEmpty() || !c.reads) {
        const int count = load_image_file(path, frame, &c.target.image(), c.target.width(), c.target.height());
        if (!key.isEmpty() && count >= 0 && picture_last_result().pictures_own())
            c.cache.put(key, {count, c.target.image().copy(), {}});
        show_count(c, count == 0 ? 1 : count);
        return preview_outcome::drawn;
    }
    // Read while the window goes on; the region is drawn again when it is in.
    // A still picture is one page whatever it holds; a GIF's frames are
    // counted by the read, which stores them in every file naming it.
    if (picture_kind_for_path(path) != PictureKind::Gif) show_count(c, 1);
    c.reads->start(key, path, frame, QSize(c.target.width(), c.target.height()));
    c.reads->want(&c.region, key);
    picture_note(c.target, picture_words("Reading", "Reading the picture...", "正在读取图片..."), 0xFFFFFF);
    return preview_outcome::drawn;
}

}  // namespace

preview_cache::entry picture_page_entry(const QString& path, QSize target, const plat::picture_result& result,
                                        const QImage& frame) {
    gfx::Bitmap page;
    page.setSize(target.width(), target.height());
    page.fill(0);
    preview_cache::entry e;
    if (result.ok()) {
        QImage ready = frame;
        picture_light(&ready, picture_brightness_for_mean(picture_mean_grey(ready)), picture_contrast());
        QPainter(&page.image()).drawImage(QPoint(0, 0), ready);
        e.count = picture_kind_for_path(path) == PictureKind::Gif ? result.count : 0;
    } else {
        mark_unreadable(page);
        e.refusal = [path, result] { return plat::picture_failure_text(path, result); };
    }
    e.picture = page.image().copy();
    return e;
}

namespace {
QSet<QString>& to_tell() {
    static QSet<QString> paths;
    return paths;
}
}  // namespace

void tell_if_picture_unreadable(const QString& path) { to_tell().insert(path); }

void picture_unreadable(const QString& path, const std::function<QString()>& text) {
    if (!to_tell().remove(path) || !text) return;
    const QString told = text();
    if (told.isEmpty()) return;
    // From the event loop: a box never waits inside a drawing.
    QTimer::singleShot(0, QCoreApplication::instance(), [told] { tell_failure(told); });
}

preview_outcome preview_page_file(preview_context& c) {
    if (c.region.file_count <= 0 || !c.region.current_file) return preview_outcome::nothing;
    const QString path = content_path(*c.region.current_file);
    switch (content_kind_of(path)) {
    case content_kind::none:
        return preview_outcome::nothing;
    case content_kind::picture:
        return picture_page(c, path);
    default:
        return text_page(c, path);
    }
}

preview_outcome preview_subtitle(preview_context& c) {
    window_struct& r = c.region;
    if (r.file_count <= 0 || !r.current_file) return preview_outcome::nothing;
    file_struct& f = *r.current_file;
    const QString path = content_path(f);
    const content_kind kind = content_kind_of(path);
    if (kind != content_kind::rtf && kind != content_kind::txt) return preview_outcome::nothing;
    // Edits the operator has not saved yet show as they stand.
    const QTextDocument* doc = c.panel.unsaved_subtitle(path);
    const QString key =
        doc ? QString()
            : preview_cache::key_of(path, {c.target.width(), c.target.height(), f.Rotate, f.Algin, f.V_Align});
    if (const preview_cache::entry* drawn = key.isEmpty() ? nullptr : c.cache.find(key)) {
        c.target.image() = drawn->picture;
        f.page_count = drawn->count;
        return preview_outcome::drawn;
    }
    if (!doc) {
        if (!load_subtitle_document(c.work, path, nullptr)) return preview_outcome::failed;
        doc = &c.work.redt_1;
    }
    const std::vector<richtext::CharInfo> chars = richtext::characterWalk(doc);
    draw_subtitle_preview(chars, c.target, f.Rotate, f.Algin, f.V_Align);
    const int count = int(std::min<std::size_t>(chars.size(), INT32_MAX));
    if (!key.isEmpty()) c.cache.put(key, {count, c.target.image().copy(), {}});
    f.page_count = count;  // the subtitle page shows no page count
    return preview_outcome::drawn;
}

namespace {

// By rotation: the escapement, whether x advances by the text height
// rather than its width, and whether the cell's corner goes to the right of
// x by that advance (the text then runs leftwards or downwards from it).
struct subtitle_turn {
    int escapement;
    bool by_height;
    bool right_of_x;
};
constexpr subtitle_turn kTurns[4] = {
    {0, false, false},
    {2700, true, true},
    {1800, false, true},
    {900, true, false},
};

int subtitle_y(int rotate, int align, int H, int tw, int th) {
    const int along = (rotate == 1 || rotate == 3) ? tw : th;  // the glyph's extent down the target
    if (rotate == 0 || rotate == 1) {
        if (align == 1) return H / 2 - along / 2;
        if (align == 2) return H - along;
        return 0;
    }
    if (align == 1) return (H - H / 2) + along / 2;
    if (align == 2) return H;
    return along;
}

}  // namespace

void draw_subtitle_preview(const std::vector<richtext::CharInfo>& chars, gfx::Bitmap& target, int rotate, int align,
                           int v_align) {
    const int W = target.width(), H = target.height();
    const int lw = measure_subtitle_line(chars, -1);
    int x = (v_align == 1 && lw < W) ? (W - lw) / 2 : 0;
    const int turn = rotate >= 1 && rotate <= 3 ? rotate : 0;
    const subtitle_turn& t = kTurns[turn];
    gfx::Canvas canvas(target);
    canvas.brush.style = gfx::BrushStyle::Clear;
    for (const richtext::CharInfo& ch : chars) {
        if (x >= W) break;
        gfx::LogFont font = subtitle_font(ch);
        font.color = ch.colour;
        font.escapement = t.escapement;
        canvas.font = font;
        const QString s(QChar(ch.ch));
        const QSize e = canvas.textExtent(s);
        const int tw = e.width(), th = e.height();
        const int advance = t.by_height ? th : tw;
        const int y = subtitle_y(turn, align, H, tw, th);
        if (ch.ch != u'\r') canvas.textOut(t.right_of_x ? x + advance : x, y, s);
        x += advance;
        if (ch.italic) x = int(x + 0.3 * tw);
        if (ch.ch == u'\r' && v_align == 1) break;
    }
}

}  // namespace render
