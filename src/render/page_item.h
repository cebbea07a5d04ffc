#pragma once
// The page item ('B') of an image/text region: every page of every content
// file rendered at the content size (w' x h') as bit planes.
//
//   header (32) | name (64) | block (32) | per file: record (16), pages
//   block: w', h' (2 each), total pages (2), planes (1), row bytes (2),
//          plane size (4), 19 zeros
//   page:  0xAA, then planes x plane size bytes
//
// Text files (".rvt", ".rtf", ".txt", extension exact) are laid out at w' and
// cut into pages by the file's vertical layout; every other extension is a
// picture, one page per frame; a file without extension has no pages. The
// block's total is what was rendered. A content file that cannot be opened
// or read as its kind does not stop the item: a missing or unreadable file
// has its record and no pages, a picture that does not decode one black
// page; each is noted (note_content_not_written, with the reader's reason).
// Refused with a message, leaving `out` unspecified: an unknown colour mode,
// a content rectangle below 1 x 1 or above 65535, a document of more
// characters than a region can send (richtext::kMaxDocumentCharacters),
// more than 65535 pages or an item above 4 GiB.
// On success each file's page count and the region's total are stored in the
// model.
#include <QByteArray>

#include "model/Struct.h"
#include "render/work_pictures.h"

namespace render {

bool write_page_item(window_struct& region, int colour_mode, work_pictures& work, QByteArray& out);

}  // namespace render
