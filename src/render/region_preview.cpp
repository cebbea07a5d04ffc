#include "render/region_preview.h"

#include "model/services.h"
#include "render/border_tiles.h"
#include "render/content_files.h"
#include "render/field_values.h"
#include "render/glyph_template.h"
#include "render/preview_content.h"
#include "render/program_file.h"

namespace render {

namespace {

using content_fn = preview_outcome (*)(preview_context&);

preview_outcome no_content(preview_context&) { return preview_outcome::nothing; }

// By region type code; any other code shows the name.
constexpr content_fn kContent[] = {
    preview_page_file,     // 0 image/text
    preview_template,      // 1 time
    preview_subtitle,      // 2 subtitle
    preview_dial,          // 3 dial
    preview_template,      // 4 timer
    preview_template,      // 5 sensor
    preview_dynamic_font,  // 6 dynamic font
    preview_template,      // 7 multi-function
    preview_festival,      // 8 festival
    no_content,            // 9 dynamic drawing
    preview_template,      // 10 weather
};

content_fn content_of(int type) { return type >= 0 && type < int(std::size(kContent)) ? kContent[type] : no_content; }

// The panel picture's own pen and font: white, as the canvas sets them up.
gfx::Canvas panel_canvas(gfx::Bitmap& picture) {
    gfx::Canvas c(picture);
    c.pen = gfx::Pen{0xFFFFFF, 1, gfx::PenStyle::Solid};
    c.brush = gfx::Brush{0, gfx::BrushStyle::Solid};
    c.font = gfx::LogFont{QStringLiteral("Tahoma"), 8};
    c.font.color = 0xFFFFFF;
    return c;
}

void show_name(gfx::Bitmap& picture, const window_struct& r, int b) {
    gfx::Canvas c = panel_canvas(picture);
    c.brush.style = gfx::BrushStyle::Clear;
    const QString name = r.Panel_Name.str();
    const QSize e = c.textExtent(name);
    c.textOut((picture.width() - 2 * b - e.width()) / 2 + b, (picture.height() - 2 * b - e.height()) / 2 + b, name);
}

void dash_dot_outline(gfx::Bitmap& picture) {
    gfx::Canvas c = panel_canvas(picture);
    c.pen.style = gfx::PenStyle::DashDot;
    const int W = picture.width(), H = picture.height();
    c.moveTo(0, 0);
    c.lineTo(W - 1, 0);
    c.lineTo(W - 1, H - 1);
    c.lineTo(0, H - 1);
    c.lineTo(0, 0);
}

}  // namespace

u8 screen_color_of(const window_struct& r) {
    const play_list_struct* list = r.owner ? r.owner->owner : nullptr;
    return list ? list->card.Screen_Color : 0;
}

const gfx::Bitmap& region_preview::draw_window_preview(window_struct& r) {
    const int w = std::max(1, int(r.Panel_Width)), h = std::max(1, int(r.Panel_Height));
    picture_.setSize(w, h);
    picture_.fill(0);

    const bool bordered = region_border_fits(r);
    const int b = bordered ? r.Panel_Frame : 0;
    if (bordered) tile_border(picture_.image(), r.frame_pattern, b, 0);
    gfx::Bitmap& target = bordered ? content_ : picture_;
    if (bordered) {
        content_.setSize(w - 2 * b, h - 2 * b);
        content_.fill(0);
    }

    preview_context c{r,          target,   *panel_, work_, shared_field_values(), cache_, screen_color_of(r),
                      local_now(), &reads_, &documents_};
    fill_field_values(c.values, r, c.now, panel_->loading_flag() == 85);
    const preview_outcome outcome = content_of(r.type)(c);

    if (outcome == preview_outcome::drawn && bordered) picture_.copyFrom(content_, content_.image().rect(), {b, b});
    if (outcome == preview_outcome::nothing) {
        show_name(picture_, r, b);
        if (!bordered) dash_dot_outline(picture_);
    }

    RegionPanel* panel = r.region_panel;
    if (QImage* shown = panel ? panel->picture() : nullptr) {
        *shown = picture_.image();
        panel->repaintPicture();
    }
    return picture_;
}

void region_preview::picture_in(const picture_reads::outcome& read) {
    preview_cache::entry entry = picture_page_entry(read.path, read.shown, read.result, read.frame);
    const std::function<QString()> refusal = entry.refusal;
    const int count = entry.count == 0 ? 1 : entry.count;
    cache_.put(read.key, std::move(entry));
    // Every file naming the picture gets its page count, current or not (a
    // project read asks for each file in turn).
    draw_waiting([&](window_struct* w) {
        show_page_count(*w, read.path, count);
        return reads_.taken(w, read.key);
    });
    // A failure that is not the picture's own (time, the reader, a stop) is
    // shown now and not kept: the next drawing reads the file again.
    if (!read.result.pictures_own()) cache_.drop(read.key);
    picture_unreadable(read.path, refusal);
}

void region_preview::show_page_count(window_struct& region, const QString& path, int count) {
    if (region.type != REGION_IMAGE_TEXT || region.file_count <= 0) return;
    int row = 0;
    for (file_struct* f : files_of(region)) {
        ++row;
        if (content_path(*f) != path) continue;
        f->page_count = count;
        panel_->show_page_count(region, row, count);
    }
}

void region_preview::document_in(const document_reads::outcome& read) {
    // A drawing tells what became of the pictures; else it is told from here.
    draw_waiting([&](const window_struct* w) { return documents_.taken(w, read.key); });
    picture_unreadable(read.path, [&] { return read.report.lines(read.path).join(QLatin1Char('\n')); });
}

void region_preview::draw_waiting(const std::function<bool(window_struct*)>& took) {
    // Only regions the model still holds that still wait for this very
    // drawing: one deleted, or given another file, page or size since, is
    // left alone (and nothing but the model's own regions is touched).
    std::vector<window_struct*> showing;
    screen_struct* s = media_edt ? media_edt->first_screen : nullptr;
    for (i32 i = 0; s && i < media_edt->screen_count; ++i, s = s->next)
        for (program_struct* p : s->play_list ? programs_of(*s->play_list) : std::vector<program_struct*>())
            for (window_struct* w : regions_of(*p))
                if (took(w)) showing.push_back(w);
    for (window_struct* w : showing) draw_window_preview(*w);
}

void install_region_preview(region_preview& preview) {
    services().draw_window_preview = [&preview](window_struct* r) {
        if (r) preview.draw_window_preview(*r);
    };
}

// ---- festival and dynamic font ---------------------------------------------

namespace {

void centred_text(gfx::Bitmap& target, const gfx::LogFont& font, const QString& text) {
    gfx::Canvas c(target);
    c.font = font;
    c.brush.style = gfx::BrushStyle::Clear;
    const QSize e = c.textExtent(text);
    c.textOut((target.width() - e.width()) / 2, (target.height() - e.height()) / 2, text);
}

}  // namespace

preview_outcome preview_festival(preview_context& c) {
    const window_struct& r = c.region;
    const QStringList lines = text_lines(r.Text);
    if (lines.isEmpty()) return preview_outcome::nothing;
    const int chosen = r.festival_selection >= 0 && r.festival_selection < lines.size() ? r.festival_selection : 0;
    const QStringList parts = lines[chosen].split(QStringLiteral("|?|"));
    if (parts.size() <= 2) return preview_outcome::nothing;
    gfx::LogFont font;
    font.name = r.Font_Name.str();
    font.size = r.Font_Size;
    font.color = palette_colour(c.screen_color, r.Font_Color);
    centred_text(c.target, font, parts[2]);
    return preview_outcome::drawn;
}

preview_outcome preview_dynamic_font(preview_context& c) {
    const QString number = c.region.Custom_Com.str();  // Win_NO
    if (number.isEmpty()) return preview_outcome::nothing;
    gfx::LogFont font;  // "宋体" 12
    font.color = 0x0000FF;
    centred_text(c.target, font, number);
    return preview_outcome::drawn;
}

}  // namespace render
