#pragma once
// The region preview: the picture a region panel shows on the screen canvas,
// its border pattern and inside it a still of the region's content (the
// current page of a document or picture, the subtitle's first line, template
// text with live values, the dial face, the festival's name, a dynamic
// region's window number), or the region's name and, without a border, a
// dash-dot outline.
//
// On the way it stores what only a layout can tell: the current file's page
// count (a document's current page brought back to 1 when beyond it) and the
// field value table of clock-like regions. These are stored whether or not
// a panel is bound; the picture goes to the region's panel when it has one
// with a picture, and is dropped otherwise.
//
// Drawing is synchronous and processes no window messages, so no handler can
// run (and delete the region) while it is drawn. A picture is the exception
// to drawing everything at once: it is read by the picture reader while the
// window goes on (the region says so meanwhile), and when it is in, every
// file of the project naming it gets its page count (a still picture has one
// at once) and every region that still shows that file is drawn again; a
// region deleted or given another file since is not touched. It has its own work
// pictures and documents: a generation run's are never touched. Documents,
// pictures and subtitles it has drawn are kept (preview_cache) until their
// file changes, so a redraw of the screen does not lay them out again. A text file
// that does not load leaves the panel showing the border alone and the page
// count as it was.
#include <functional>

#include "model/Struct.h"
#include "platform/gfx/canvas.h"
#include "render/document_reads.h"
#include "render/picture_reads.h"
#include "render/preview_cache.h"
#include "render/preview_panel.h"
#include "render/work_pictures.h"

namespace render {

class region_preview {
public:
    explicit region_preview(preview_panel& panel) : panel_(&panel) {}

    void set_panel(preview_panel& panel) { panel_ = &panel; }

    // Draws the region (of any program, bound or not) and hands the picture
    // to its panel. Returns the picture drawn, w x h of the region (at least
    // 1 x 1).
    const gfx::Bitmap& draw_window_preview(window_struct& region);
    // Whether documents' pictures are being read for it.
    bool reading_documents() const { return documents_.reading(); }

private:
    void picture_in(const picture_reads::outcome& read);
    void document_in(const document_reads::outcome& read);
    // Visits every region the model holds (`took` may change the one it is
    // given) and draws again those for which it says true.
    void draw_waiting(const std::function<bool(window_struct*)>& took);
    // The rows of `region` whose file is `path` get `count` pages.
    void show_page_count(window_struct& region, const QString& path, int count);

    preview_panel* panel_;
    work_pictures work_;
    preview_cache cache_;
    picture_reads reads_{[this](const picture_reads::outcome& read) { picture_in(read); }};
    document_reads documents_{[this](const document_reads::outcome& read) { document_in(read); }};
    gfx::Bitmap picture_;  // the panel picture
    gfx::Bitmap content_;  // the content area when a border is drawn
};

// The screen colour mode of the region's own screen (0 without one).
u8 screen_color_of(const window_struct& region);

// Makes the model's draw_window_preview service draw through `preview`,
// which must outlive the service (clear it with the services).
void install_region_preview(region_preview& preview);

}  // namespace render
