#pragma once
// The content kinds of the region preview, each drawing into the target
// picture (the content area, or the whole panel picture when no border is
// drawn) and storing what it works out into the model. Used by
// region_preview; headless, so each can be tested on its own.
#include <QDateTime>
#include <functional>
#include <vector>

#include "model/Struct.h"
#include "platform/gfx/canvas.h"
#include "platform/picture/picture_reader.h"
#include "platform/richtext/document.h"
#include "render/preview_cache.h"
#include "render/preview_panel.h"
#include "render/work_pictures.h"

namespace render {

struct field_value_table;
class picture_reads;
class document_reads;

struct preview_context {
    window_struct& region;
    gfx::Bitmap& target;  // W x H, black
    preview_panel& panel;
    work_pictures& work;
    field_value_table& values;
    preview_cache& cache;
    u8 screen_color = 0;
    QDateTime now;  // local time
    // Where pictures are read while the window goes on; null: read at once.
    picture_reads* reads = nullptr;
    // Where documents' pictures are read while the window goes on; null:
    // read at once.
    document_reads* documents = nullptr;
};

enum class preview_outcome {
    drawn,    // content is on the target
    nothing,  // the region's name shows instead
    failed,   // a document did not load: the border alone shows
};

// Type 0: the current page of the current file. A picture not yet in the
// cache is read by c.reads (when given) while the window goes on: the region
// says it is being read until then; one that cannot be read says so. A
// document's pictures are read by c.documents (when given) likewise: its
// page shows without them until they are in.
preview_outcome preview_page_file(preview_context& c);

// What a picture read of a preview leaves in the cache: the target drawn as
// load_image_file draws it, or, for a refusal, the mark and the reason.
preview_cache::entry picture_page_entry(const QString& path, QSize target, const plat::picture_result& result,
                                        const QImage& frame);
// The operator is told (red log line and one box) when the picture at path
// turns out unreadable at its next preview, or at once when it already has:
// 打开 asks this of the file it adds.
void tell_if_picture_unreadable(const QString& path);
// Tells it (from the event loop, never inside a drawing), once, when it was
// asked for this path, in the words `text` gives then; no text, or an empty
// one, only forgets the wish.
void picture_unreadable(const QString& path, const std::function<QString()>& text);

// Type 2: the subtitle's text.
preview_outcome preview_subtitle(preview_context& c);
// Types 1, 4, 5, 7, 10: the template lines with the table's values.
preview_outcome preview_template(preview_context& c);
// Type 3: the dial face, its text lines and hands.
preview_outcome preview_dial(preview_context& c);
// Type 8: the chosen festival's name; type 6: the window number.
preview_outcome preview_festival(preview_context& c);
preview_outcome preview_dynamic_font(preview_context& c);

// The subtitle's characters in their own fonts along one line of the target
// (rotate 0 upright, 1 270, 2 180, 3 90 degrees; align 1 middle, 2 bottom,
// else top; v_align 1 centres the first line and stops at its end).
void draw_subtitle_preview(const std::vector<richtext::CharInfo>& chars, gfx::Bitmap& target, int rotate, int align,
                           int v_align);

}  // namespace render
