#pragma once
// The pictures and documents the page and subtitle writers draw with, and
// the buffer an item is made in. One set belongs to one generation run and is
// reached through it alone, so nothing else (a timer, a redraw of the screen)
// can resize or repaint them while an item is being made. Every user sizes
// and clears what it uses; only memory is kept from one item to the next (a
// fresh buffer for every item of a few megabytes costs more than drawing it).
#include "platform/gfx/canvas.h"
#include "platform/richtext/text_document.h"

namespace render {

struct work_pictures {
    work_pictures() {
        for (QTextDocument* d : {&page, &rve1, &redt_1}) d->setUndoRedoEnabled(false);
    }
    work_pictures(const work_pictures&) = delete;
    work_pictures& operator=(const work_pictures&) = delete;

    gfx::Bitmap img1;      // the page or glyph as drawn
    gfx::Bitmap img2;      // the page moved to its vertical place, or cut from the strip
    richtext::TextDocument page;    // the document being paged (".rvt", ".rtf")
    richtext::TextDocument rve1;    // plain text turned into a document
    richtext::TextDocument redt_1;  // the subtitle document
    QByteArray item;       // the item's bytes
};

}  // namespace render
