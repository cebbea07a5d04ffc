#include "render/page_item.h"

#include "platform/richtext/picture_reading.h"

#include <QPainter>

#include "model/message_text.h"
#include "model/picture/picture.h"
#include "platform/richtext/text_limits.h"
#include "render/content_files.h"
#include "render/generation_progress.h"
#include "render/page_render.h"
#include "render/play_bytes.h"
#include "render/play_file_header.h"
#include "render/program_file.h"

namespace render {

namespace {

constexpr message_text kPageCount{"PageCount", "page count", u"页数"};
constexpr message_text kColourMode{"ColourModeInvalid",
                                   "the colour mode %1 of its screen is not valid; the play files cannot be written!",
                                   u"所在屏幕的颜色模式 %1 无效,无法生成节目文件!"};
constexpr message_text kPagesAmiss{"PagesAmiss",
                                   "its page count does not match the pages written; the play files cannot be written!",
                                   u"的页数与生成的页不符,无法生成节目文件!"};

struct page_shape {
    int width = 0, height = 0, planes = 0, row_bytes = 0;
    qint64 plane_size = 0;
    qint64 page_bytes = 0;  // 0xAA and the planes
};

// Appends the pages of the region's files to `out`, counting them.
class page_writer {
public:
    page_writer(window_struct& region, int colour_mode, const page_shape& shape, work_pictures& work, QByteArray& out)
        : region_(region), mode_(colour_mode), shape_(shape), work_(work), out_(out) {}

    // The pages of one file: their number, or -1 when the region is refused
    // (reported) or the run is to end.
    int render_item_pages(const file_struct& file) {
        const QString path = content_path(file);
        switch (content_kind_of(path)) {
        case content_kind::none:
            return 0;
        case content_kind::picture:
            return picture_pages_of(path);
        default:
            return text_pages_of(path, file);
        }
    }

    int total() const { return total_; }

private:
    int text_pages_of(const QString& path, const file_struct& file) {
        QString error;
        QTextDocument* doc = load_page_document(work_, path, &error);
        if (!doc) {
            note_content_not_written(region_, path, error);
            return 0;
        }
        if (!text_fits_region(region_, path, doc, richtext::kMaxDocumentCharacters)) return -1;
        // While the picture reader works, the progress window stays live and
        // 停止 ends the reader with the run.
        if (!richtext::readPictures(doc, [] { return generation_waits_on(); })) return -1;
        note_document_notes(region_, doc, path);
        text_pages pages(doc, shape_.width, shape_.height, page_layout_of(file.V_Align));
        if (!room_for(pages.count())) return -1;
        out_.reserve(out_.size() + pages.count() * shape_.page_bytes);
        for (int i = 0; i < pages.count(); ++i) {
            if (!step(pages.count(), i)) return -1;
            append_page_planes(pages.draw(i, work_), mode_, pixel_rule::text, out_);
        }
        return pages.count();
    }

    int picture_pages_of(const QString& path) {
        const qsizetype start = out_.size();
        const int total_before = total_;
        gfx::Bitmap& page = work_.img1;
        bool refused = false;
        // While the picture reader works, the progress window stays live and
        // 停止 ends the reader with the run.
        const auto goes_on = [&refused] { return (refused = refused || !generation_waits_on()) == false; };
        const int frames = for_each_picture_frame(
            path, shape_.width, shape_.height,
            [&](int f, int count, const QImage& ready) {
                if ((f == 0 && !room_for(count)) || !step(count, f)) {
                    refused = true;
                    return false;
                }
                page.setSize(shape_.width, shape_.height);
                page.fill(0);
                QPainter(&page.image()).drawImage(QPoint(0, 0), ready);
                append_page_planes(page, mode_, pixel_rule::picture, out_);
                return true;
            },
            goes_on);
        if (refused) return -1;
        if (frames > 0) return frames;
        // A missing file has no pages; one that does not decode (or is too
        // large to draw) counts as a still picture that draws nothing. Either
        // way the rest of the program is still written, and the operator told.
        out_.truncate(start);
        total_ = total_before;
        const plat::picture_result& read = picture_last_result();
        note_content_not_written(region_, path, read.ok() ? QString() : plat::picture_failure_text(path, read));
        if (frames < 0) return 0;
        if (!room_for(1) || !step(1, 0)) return -1;
        page.setSize(shape_.width, shape_.height);
        page.fill(0);
        append_page_planes(page, mode_, pixel_rule::picture, out_);
        return 1;
    }

    // The block's page total and the entry's size field must hold the item.
    bool room_for(int pages) {
        total_ += pages;
        if (total_ > kMaxField16) {
            report_too_large(region_, language_text_or(kPageCount), total_, kMaxField16);
            return false;
        }
        const qint64 bytes = out_.size() + qint64(pages) * shape_.page_bytes;
        if (bytes > kMaxItemBytes) {
            report_too_large(region_, language_text_or(kProgramFileSize), bytes, kMaxItemBytes);
            return false;
        }
        return true;
    }

    // False when the run is to end before this page.
    bool step(int pages, int index) {
        generation_progress().set_item_gauge(pages, index + 1);
        return generation_goes_on();
    }

    window_struct& region_;
    int mode_;
    const page_shape& shape_;
    work_pictures& work_;
    QByteArray& out_;
    int total_ = 0;
};

QByteArray block_bytes(const page_shape& s, int total) {
    ByteWriter w(32);
    w.be16(unsigned(s.width));
    w.be16(unsigned(s.height));
    w.be16(unsigned(total));
    w.u8(unsigned(s.planes));
    w.be16(unsigned(s.row_bytes));
    w.be32(std::uint32_t(s.plane_size));
    w.zeros(19);
    return w.bytes();
}

}  // namespace

bool write_page_item(window_struct& region, int colour_mode, work_pictures& work, QByteArray& out) {
    if (!colour_mode_known(colour_mode)) {
        report_region(region, language_text_or(kColourMode).arg(colour_mode));
        return false;
    }
    if (!content_size_fits(region)) return false;
    page_shape shape;
    shape.width = region.content_rect.width;
    shape.height = region.content_rect.height;
    shape.planes = colour_mode + 1;
    shape.row_bytes = (shape.width + 7) / 8;
    shape.plane_size = qint64(shape.height) * shape.row_bytes;
    shape.page_bytes = 1 + shape.planes * shape.plane_size;

    const qsizetype blockAt = begin_item(out, LETTER_PAGE, region);

    const auto files = files_of(region);
    std::vector<int> counts;
    page_writer writer(region, colour_mode, shape, work, out);
    qint64 expected = out.size();
    for (file_struct* f : files) {
        out += file_record(*f);
        const int pages = writer.render_item_pages(*f);
        if (pages < 0) return false;
        counts.push_back(pages);
        expected += 16 + pages * shape.page_bytes;
    }
    if (out.size() != expected) {
        report_region(region, language_text_or(kPagesAmiss));
        return false;
    }
    out.replace(blockAt, 32, block_bytes(shape, writer.total()));

    for (size_t i = 0; i < files.size(); ++i) files[i]->page_count = counts[i];
    region.total_pages = writer.total();
    return true;
}

}  // namespace render
