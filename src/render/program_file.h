#pragma once
// The program file: schedule, screen parameters and the table of its items,
// written with every item file into the program's work folder; the dispatch
// of a region to the writer of its item; the overlap check. Every file is
// saved through the atomic save, so a file that failed is never left half
// written for the bundle.
#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

#include "model/Struct.h"
#include "render/work_pictures.h"

namespace render {

constexpr int kProgramHeadSize = 176;  // header .. item table head
constexpr int kEntrySize = 32;
constexpr int kMaxEntries = 96;  // what the bundle's item table holds

// What an item writer gets besides the region and the bytes it fills.
struct item_write_context {
    const control_card_struct* card = nullptr;  // the screen's parameters
    program_struct* program = nullptr;
    QString folder;                 // the program's work folder
    QString name;                   // the item's base name, e.g. "pnl3"
    work_pictures* work = nullptr;  // the run's work pictures; never null for a writer
};

// Fills `out` (empty on entry) with the whole item of a region; false when it
// could not (it has then told the operator, or, when it said nothing, the
// caller reports the file). Nothing is saved for an item whose writer failed.
using item_writer = std::function<bool(window_struct& region, QByteArray& out, const item_write_context& ctx)>;

// The writer table by region type. Image/text (0), subtitle (2), dynamic
// font (6) and dynamic drawing (9) are built in; festival (8) and unknown
// types need none (their item is empty); the other kinds wait for their
// writer, and a program holding one is refused until it is set. An empty
// function clears the entry. Returns the writer it replaces.
item_writer set_item_writer(int region_type, item_writer writer);
// True when a region of this type can be written now.
bool region_type_writable(int region_type);

char item_letter_of_type(int region_type);

// b > 0 and 2b below the region's width and height.
bool region_border_fits(const window_struct& region);
// Stores the region's content rectangle; `program_border` is P, the program
// border's width when it is on, else 0.
void store_content_rect(window_struct& region, int program_border);

// Number of item-table entries the program's file will hold.
int program_entry_count(const program_struct& program);

// Regions of a program in list order.
std::vector<window_struct*> regions_of(const program_struct& program);
// Files of an image/text or subtitle region in list order.
std::vector<file_struct*> files_of(const window_struct& region);
// Programs of a play list in list order.
std::vector<program_struct*> programs_of(const play_list_struct& list);

// The program's refusals that must come before anything is written: a screen
// larger than the play files' two-byte sizes, a region kind without a writer
// yet, a region whose rectangle (shifted by the program border, summed
// without overflow) does not lie within the screen, or more entries than the
// item table holds. Shows the message and returns false. What passes keeps
// every coordinate the item table and the items store within its field.
bool program_can_be_written(const program_struct& program, const control_card_struct& card);

}  // namespace render

// True when some program holds two overlapping regions; the message has then
// been shown and nothing must be written.
bool check_region_overlap(const play_list_struct* list);

// Lets the writer of the region's type fill the item and saves it as
// folder/name.pnl; returns its size as the file system reports it, -1 when it
// could not be written (reported; no file is left). A region type without a
// writer gets an empty file. Without the run's work pictures in the context
// the item gets a set of its own.
qint64 write_item_file(window_struct& region, const render::item_write_context& ctx);

// Writes folder/name.prg of a program of the screen, and its item files, into
// the existing folder, after removing the play files an earlier run left
// there. False (with a message, and no play file left behind) when the
// program is refused or a file cannot be written. The items are drawn with
// the run's work pictures, or each with a set of its own when none is given.
bool write_program_file(const screen_struct& screen, program_struct& program, const QString& folder,
                        const QString& name, render::work_pictures* work = nullptr);
