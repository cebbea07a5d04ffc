#pragma once
// The glyph item ('C', format 'B') of time, timer, sensor, multi-function and
// weather regions: the template's lines as token words placed on the
// region's content rectangle, then the glyph list's texts (and a weather
// region's icons) as bitmaps that the controller picks by the live values.
//
// Lines are measured with the field value table's current values. A template
// of more than 255 lines (the item counts them in one byte) and a glyph wider
// or higher than 65535 pixels are refused with a message for the operator;
// nothing else fails.
#include <QByteArray>
#include <QString>
#include <optional>

#include "model/Struct.h"

namespace render {

struct field_value_table;
class glyph_rasteriser;
struct icon_list;

constexpr int kMaxTemplateLines = 255;

struct glyph_sources {
    const field_value_table* values = nullptr;  // null: the shared table
    const glyph_rasteriser* raster = nullptr;   // null: the machine's fonts
    const icon_list* icons = nullptr;           // weather; null: by Icon_Size
};

// The kind byte of the item's block for a region type.
std::uint8_t glyph_item_kind(const window_struct& region);

// The whole item for the region's content rectangle; nullopt with *refusal
// set when the region cannot be written.
std::optional<QByteArray> glyph_item_bytes(const window_struct& region, const glyph_sources& sources, QString* refusal);

QString too_many_lines_message(const QString& region, int lines);

}  // namespace render

// The region's glyph item with the shared value table, the machine's fonts
// and the weather icon resources, into `out`. False (out left empty) after
// telling the operator why.
bool write_glyph_item(window_struct& region, QByteArray& out);
