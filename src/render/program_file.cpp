/*
 * Writes one program's play files into a folder: an item file for each region, border files for
 * the program and for regions whose border fits, an optional voice file, and the program file with
 * its header blocks and item table. A per-type writer table, built once and replaceable through
 * set_item_writer, turns each region into item bytes. program_can_be_written must pass before
 * write_program_file touches the folder. The folder is then cleared of play files, items are
 * written in region-ring order as pnl1, pnl2 and so on, the table is built alongside, and any
 * failure clears the folder again. Region, file and program lists are circular and are flattened
 * by ring_of.
 */
#include "render/program_file.h"

#include <QDir>
#include <QFileInfo>
#include <array>
#include <optional>

#include "model/message_text.h"
#include "platform/atomic_file.h"
#include "render/dial_item.h"
#include "render/fixed_items.h"
#include "render/generation_progress.h"
#include "render/glyph_item.h"
#include "model/services.h"
#include "render/content_files.h"
#include "render/page_item.h"
#include "render/play_bytes.h"
#include "render/play_file_header.h"
#include "render/render_messages.h"
#include "render/subtitle_item.h"

namespace render {

namespace {

// Region types 0 to 10 get a slot; write_item_file uses the literal 11 for the same bound, so the
// two must change together.
constexpr int kTypeCount = 11;

// A slot that is needed but has no writer makes region_type_writable refuse the type.
struct writer_slot {
    bool needed = false;  // false: the item is empty and needs no writer
    item_writer writer;
};

// Built on the first call only, as a function-local static. Every type except REGION_FESTIVAL
// starts out needed, so a needed type left without a writer here is refused until set_item_writer
// supplies one.
std::array<writer_slot, kTypeCount>& writer_table() {
    static std::array<writer_slot, kTypeCount> table = [] {
        std::array<writer_slot, kTypeCount> t;
        for (int i = 0; i < kTypeCount; ++i) t[i].needed = i != REGION_FESTIVAL;
        // These writers ignore the context and need neither the card nor the work buffer.
        t[REGION_DYNAMIC_FONT].writer = [](window_struct& r, QByteArray& out, const item_write_context&) {
            return write_dyzk_item(r, out);
        };
        t[REGION_DYNAMIC_DRAWING].writer = [](window_struct& r, QByteArray& out, const item_write_context&) {
            return write_dydraw_item(r, out);
        };
        // The five glyph-style types share one writer and the same item letter in
        // item_letter_of_type.
        for (int type : {REGION_TIME, REGION_TIMER, REGION_SENSOR, REGION_MULTIFUNCTION, REGION_WEATHER})
            t[type].writer = [](window_struct& r, QByteArray& out, const item_write_context&) {
                return write_glyph_item(r, out);
            };
        // Without a card the dial is written for screen colour 0.
        t[REGION_DIAL].writer = [](window_struct& r, QByteArray& out, const item_write_context& ctx) {
            return write_dial_item(r, ctx.card ? ctx.card->Screen_Color : u8(0), out);
        };
        // Made in the run's buffer, whose memory serves the next item again
        // once the caller has saved this one.
        t[REGION_IMAGE_TEXT].writer = [](window_struct& r, QByteArray& out, const item_write_context& ctx) {
            // This dereferences ctx.work without a check; write_item_file sets it to a local
            // work_pictures whenever the caller passes none.
            const bool ok = write_page_item(r, ctx.card ? ctx.card->Screen_Color : u8(0), *ctx.work, ctx.work->item);
            out = ctx.work->item;
            return ok;
        };
        t[REGION_SUBTITLE].writer = [](window_struct& r, QByteArray& out, const item_write_context& ctx) {
            // The subtitle item uses the same shared buffer as the page item, and the result is
            // copied into out before the next item reuses that buffer.
            const bool ok = write_subtitle_item(r, *ctx.work, ctx.work->item);
            out = ctx.work->item;
            return ok;
        };
        return t;
    }();
    return table;
}

QString region_name(const window_struct& r) { return r.Panel_Name.str(); }
QString program_name(const program_struct& p) { return p.Program_Name.str(); }

// Keeps the last two decimal digits, so 2024 gives 24 and 7 gives 7.
u8 mod100(int v) { return u8(v % 100); }

// The 16 bytes are 1 play-time type, 12 date and time fields, 1 week mask and 2 zero bytes. Months
// are stored zero-based, so December (12) is written as 11.
QByteArray schedule_block(const program_struct& p) {
    ByteWriter w(16);
    w.u8(p.Play_Time_Type);
    w.u8(mod100(p.start_date.year));
    w.u8(mod100(int(p.start_date.month) - 1));
    w.u8(mod100(p.start_date.day));
    w.u8(mod100(p.end_date.year));
    w.u8(mod100(int(p.end_date.month) - 1));
    w.u8(mod100(p.end_date.day));
    w.u8(mod100(p.start_time.hour));
    w.u8(mod100(p.start_time.minute));
    w.u8(mod100(p.start_time.second));
    w.u8(mod100(p.end_time.hour));
    w.u8(mod100(p.end_time.minute));
    w.u8(mod100(p.end_time.second));
    w.u8(p.Play_Week);
    w.zeros(2);
    return w.bytes();
}

// The 48 bytes are: width 2, height 2, colour 1, mode 1, count 2, then a 1, the border width, 6
// zeros, another 1 and 31 zeros. Play_Counts keeps only its low 16 bits, so 70000 is written as
// 4464.
QByteArray parameter_block(const program_struct& p, const control_card_struct& card) {
    ByteWriter w(48);
    w.be16(unsigned(card.Screen_Width));
    w.be16(unsigned(card.Screen_Height));
    w.u8(card.Screen_Color);
    w.u8(p.Play_Mode);
    w.be16(unsigned(p.Play_Counts) & 0xFFFF);
    w.u8(1);
    w.u8(p.Frame ? p.Frame_Width : 0);
    w.zeros(6);
    w.u8(1);
    w.zeros(31);
    return w.bytes();
}

// Each entry is 32 bytes. The 1 at byte 14 marks the name at bytes 16 to 31 as a file name, and
// pack_program_bundle changes that byte to 2 and overwrites the name with an offset. The size is
// cut to 32 bits.
void put_entry(ByteWriter& w, char letter, int x, int y, int width, int height, qint64 size, const QString& file) {
    w.u8(0xAA);
    w.u8(u8(letter));
    w.be16(unsigned(x));
    w.be16(unsigned(y));
    w.be16(unsigned(width));
    w.be16(unsigned(height));
    w.be32(std::uint32_t(size));
    w.u8(1);
    w.u8(0);
    // 15 characters at most, so the name always ends in a NUL.
    w.field(file.toLatin1().left(15), 16);
}

// Removes every .pnl, .prg and .prz file in the folder, hidden and system ones included, whichever
// program wrote them.
void remove_stale_play_files(const QString& folder) {
    QDir dir(folder);
    const QStringList stale = dir.entryList({QStringLiteral("*.pnl"), QStringLiteral("*.prg"), QStringLiteral("*.prz")},
                                            QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& f : stale) dir.remove(f);
}

}  // namespace

// Returns the writer it replaced. An out-of-range type leaves the table unchanged and returns an
// empty writer. Installing an empty writer makes a needed type unwritable.
item_writer set_item_writer(int region_type, item_writer writer) {
    if (region_type < 0 || region_type >= kTypeCount) return {};
    std::swap(writer_table()[region_type].writer, writer);
    return writer;
}

// Types outside the table count as writable; write_item_file then saves an empty item for them,
// and they get LETTER_EMPTY.
bool region_type_writable(int region_type) {
    if (region_type < 0 || region_type >= kTypeCount) return true;
    const writer_slot& s = writer_table()[region_type];
    return !s.needed || bool(s.writer);
}

// Border and voice entries do not go through here; write_program_file gives them LETTER_BORDER and
// LETTER_VOICE directly.
char item_letter_of_type(int region_type) {
    switch (region_type) {
    case REGION_IMAGE_TEXT:
        return LETTER_PAGE;
    case REGION_TIME:
    case REGION_TIMER:
    case REGION_SENSOR:
    case REGION_MULTIFUNCTION:
    case REGION_WEATHER:
        return LETTER_GLYPH;
    case REGION_SUBTITLE:
        return LETTER_SUBTITLE;
    case REGION_DIAL:
        return LETTER_DIAL;
    case REGION_DYNAMIC_FONT:
        return LETTER_DYNAMIC_TEXT;
    case REGION_DYNAMIC_DRAWING:
        return LETTER_DYNAMIC_DRAWING;
    default:
        return LETTER_EMPTY;
    }
}

// A border fits only if it is positive and both opposite borders leave some content. With a width
// of 10, a border of 4 fits (8 < 10) but a border of 5 does not (10 is not less than 10).
bool region_border_fits(const window_struct& r) {
    const int b = r.Panel_Frame;
    return b > 0 && 2 * b < r.Panel_Width && 2 * b < r.Panel_Height;
}

// For example, a program border of 2, Panel_Left 10, a fitting border of 3 and Panel_Width 40 give
// a left of 15 and a width of 34. A border that does not fit is ignored here and gets no entry of
// its own.
void store_content_rect(window_struct& r, int program_border) {
    const int b = region_border_fits(r) ? r.Panel_Frame : 0;
    r.content_rect.left = program_border + r.Panel_Left + b;
    r.content_rect.top = program_border + r.Panel_Top + b;
    r.content_rect.width = r.Panel_Width - 2 * b;
    r.content_rect.height = r.Panel_Height - 2 * b;
}

namespace {

// The region's rectangle as the item table places it, inside the screen.
// Summed in 64 bits: a project may hold any 32-bit number there.
bool region_within_screen(const window_struct& r, int program_border, const control_card_struct& card) {
    // Uses the raw panel rectangle, border included, because region border entries are placed
    // there.
    const qint64 x = qint64(program_border) + r.Panel_Left, y = qint64(program_border) + r.Panel_Top;
    return x >= 0 && y >= 0 && r.Panel_Width >= 0 && r.Panel_Height >= 0 &&
           x + r.Panel_Width <= qint64(card.Screen_Width) && y + r.Panel_Height <= qint64(card.Screen_Height);
}

// The screen's size as the program file and the item table hold it.
bool screen_fits_play_files(const control_card_struct& card) {
    // Both sides must be at least 1 and at most kMaxField16.
    return card.Screen_Width >= 1 && card.Screen_Height >= 1 && card.Screen_Width <= kMaxField16 &&
           card.Screen_Height <= kMaxField16;
}

// The nodes of a circular list from `first`, each once.
template <typename Node> std::vector<Node*> ring_of(Node* first) {
    // A null first node gives an empty list. The walk stops at a null next or on returning to
    // first.
    std::vector<Node*> out;
    for (Node* n = first; n;) {
        out.push_back(n);
        n = n->next;
        if (n == first) break;
    }
    return out;
}

}  // namespace

std::vector<window_struct*> regions_of(const program_struct& program) { return ring_of(program.first_region); }

std::vector<file_struct*> files_of(const window_struct& region) { return ring_of(region.first_file); }

std::vector<program_struct*> programs_of(const play_list_struct& list) { return ring_of(list.first_program); }

// Counts one entry per region, one per fitting region border, one for the program border and one
// for voice. For example, 3 regions, one fitting border and the program border on, with voice off,
// give 5. write_program_file writes exactly these entries, so the two must stay in step.
int program_entry_count(const program_struct& program) {
    const auto regions = regions_of(program);
    int n = int(regions.size());
    for (const window_struct* r : regions)
        if (region_border_fits(*r)) ++n;
    if (program.Frame) ++n;
    if (program.tts.TTS_Enable) ++n;
    return n;
}

namespace {
constexpr message_text kKindNotWritten{
    "RegionKindNotWritten",
    "[ %1 ] [ %2 ]: play files cannot be written for this kind of region yet; please "
    "delete it and try again!",
    u"[ %1 ] 的 [ %2 ] 是暂不能生成节目文件的窗口类型,请删除后重试!"};
constexpr message_text kOutsideScreen{"RegionOutsideScreen", "[ %1 ] [ %2 ] lies outside the screen; please change it!",
                                      u"[ %1 ] 的 [ %2 ] 超出显示屏范围,请重新修改!"};
constexpr message_text kTooManyEntries{
    "TooManyProgramEntries", "[ %1 ] has %2 program entries, more than %3; please use fewer regions or borders!",
    u"[ %1 ] 的节目条目数 %2 超过上限 %3,请减少窗口或边框!"};
constexpr message_text kRegionsOverlap{"RegionsOverlap", "[ %1 ]: [ %2 ] and [ %3 ] overlap; please change them!",
                                       u"[ %1 ] 的 [ %2 ] 与 [ %3 ] 重叠,请重新修改!"};
}  // namespace

// Checks run in this order, and the first failure shows its one message and returns false.
bool program_can_be_written(const program_struct& program, const control_card_struct& card) {
    // Every rectangle of the item table lies within the screen, so a screen
    // whose size fits two bytes keeps every coordinate within its field.
    if (!screen_fits_play_files(card)) {
        show_message(language_text_or(QStringLiteral("Message"), QStringLiteral("ScreenTooLarge"),
                                      QStringLiteral("The screen of %1 x %2 pixels does not fit a play file (1 to %3 "
                                                     "pixels a side)"),
                                      QStringLiteral(u"显示屏尺寸 %1 x %2 超出节目文件所能记录的范围(每边 1 至 %3 像素)"))
                         .arg(QString::number(card.Screen_Width), QString::number(card.Screen_Height),
                              QString::number(kMaxField16)));
        return false;
    }
    // Catches types whose writer is missing before any file is removed or written.
    for (const window_struct* r : regions_of(program))
        if (!region_type_writable(r->type)) {
            show_message(language_text_or(kKindNotWritten).arg(program_name(program), region_name(*r)));
            return false;
        }
    // Laying out again after a smaller screen keeps every region inside it; a
    // project written elsewhere may not, and the controller must not get an
    // item it cannot place.
    const int P = program.Frame ? program.Frame_Width : 0;
    for (const window_struct* r : regions_of(program))
        if (!region_within_screen(*r, P, card)) {
            show_message(language_text_or(kOutsideScreen).arg(program_name(program), region_name(*r)));
            return false;
        }
    const int entries = program_entry_count(program);
    if (entries > kMaxEntries) {
        // One multi-argument call: a "%2" inside the program's name stays text.
        show_message(language_text_or(kTooManyEntries)
                         .arg(program_name(program), QString::number(entries), QString::number(kMaxEntries)));
        return false;
    }
    return true;
}

}  // namespace render

using namespace render;

// Returns true and shows a message at the first overlapping pair found. A null list gives false.
// Program borders are left out because every region of a program is shifted by the same amount.
// Rectangles that only touch do not overlap: a region at left 0 with width 10 and one at left 10
// fail 10 < 10.
bool check_region_overlap(const play_list_struct* list) {
    if (!list) return false;
    for (const program_struct* p : programs_of(*list)) {
        const auto regions = regions_of(*p);
        for (const window_struct* a : regions)
            for (const window_struct* b : regions) {
                if (a == b) continue;
                // In 64 bits: left + width may not fit 32.
                const qint64 al = a->Panel_Left, at = a->Panel_Top, bl = b->Panel_Left, bt = b->Panel_Top;
                if (al < bl + b->Panel_Width && bl < al + a->Panel_Width && at < bt + b->Panel_Height &&
                    bt < at + a->Panel_Height) {
                    show_message(
                        language_text_or(kRegionsOverlap).arg(program_name(*p), region_name(*a), region_name(*b)));
                    return true;
                }
            }
    }
    return false;
}

// Returns the saved file's size from disk, which goes into the entry's size field, or -1 after a
// message.
qint64 write_item_file(window_struct& region, const item_write_context& given) {
    item_write_context ctx = given;
    std::optional<work_pictures> own;
    // A caller that gives no work buffer gets one for this item only.
    if (!ctx.work) ctx.work = &own.emplace();
    const QString path = play_file_path(ctx.folder, ctx.name, QStringLiteral(".pnl"));
    QByteArray bytes;
    bool ok = true;
    // The count is taken before writing so that a writer which already explained its refusal is
    // not followed by a second, generic message.
    const int shown = messages_shown();
    // Types out of range skip the writer and leave ok true, so their item file is saved empty.
    if (region.type >= 0 && region.type < 11) {
        const item_writer& w = writer_table()[region.type].writer;
        // Every item that shows something needs a content area the table
        // can place: one of width or height 0 is refused, named, whatever
        // its kind.
        if (w)
            ok = content_size_fits(region) && w(region, bytes, ctx);
        else if (writer_table()[region.type].needed)
            ok = false;  // refused before anything is written; never reached then
    }
    if (!ok) {
        // A writer that refused its region has said why; one message is enough.
        // A run stopped by the operator fails without a word.
        if (messages_shown() == shown && !generation_progress().stop_requested())
            show_message(file_failed_message(path));
        return -1;
    }
    QString error;
    if (!save_play_file(path, bytes, &error)) {
        show_failure(file_failed_message(path, error));
        return -1;
    }
    return QFileInfo(path).size();
}

// Refuses before touching the folder; after that, every failure path goes through fail and leaves
// the folder empty of play files.
bool write_program_file(const screen_struct& screen, program_struct& program, const QString& folder,
                        const QString& name, work_pictures* work) {
    if (!screen.play_list) return false;
    const control_card_struct& card = screen.play_list->card;
    if (!program_can_be_written(program, card)) return false;

    // Clearing first keeps files from an earlier run from mixing with this one's numbering.
    remove_stale_play_files(folder);
    // Nothing half-made may stay behind to be bundled or sent.
    auto fail = [&] {
        remove_stale_play_files(folder);
        return false;
    };

    const auto regions = regions_of(program);
    const int P = program.Frame ? program.Frame_Width : 0;
    const int entries = program_entry_count(program);

    // Sized for the head plus one entry per counted item, which matches what follows.
    ByteWriter w(kProgramHeadSize + entries * kEntrySize);
    w.raw(play_file_header(KIND_PROGRAM, 0));
    w.raw(utf16NameField(program.Program_Name.str()));
    w.raw(schedule_block(program));
    w.raw(parameter_block(program, card));

    if (program.Frame) {
        const QByteArray block = border_block(card.Screen_Width, card.Screen_Height, program.Frame_Width,
                                              program.Frame_Action, program.Frame_Speed, program.frame_pattern);
        QString error;
        if (!write_border_file(block, folder, QStringLiteral("pnl0"), &error)) {
            show_failure(
                file_failed_message(play_file_path(folder, QStringLiteral("pnl0"), QStringLiteral(".pnl")), error));
            return fail();
        }
    }

    // Item table head.
    w.u8(0xEE);
    // The number of put_entry calls below must equal this count.
    w.u8(unsigned(entries));
    w.zeros(4);
    w.be16(unsigned(card.Screen_Width));
    w.be16(unsigned(card.Screen_Height));
    w.zeros(6);

    // The program border is the first entry, spans the whole screen and uses the fixed name pnl0.
    if (program.Frame)
        put_entry(w, LETTER_BORDER, 0, 0, card.Screen_Width, card.Screen_Height, kBorderItemSize,
                  QStringLiteral("pnl0.pnl"));

    // n numbers item files from 1 and keeps counting through the region borders.
    int n = 0;
    for (window_struct* r : regions) {
        ++n;
        generation_progress().set_item_label(r->Panel_Name.str());
        // Checked before each region, so a stop request ends the run and clears the folder.
        if (!generation_goes_on()) return fail();
        // The content rectangle is stored on the region before its writer runs, and it is used for
        // the entry.
        store_content_rect(*r, P);
        item_write_context ctx{&card, &program, folder, QStringLiteral("pnl%1").arg(n), work};
        const qint64 size = write_item_file(*r, ctx);
        if (size < 0) return fail();
        put_entry(w, item_letter_of_type(r->type), r->content_rect.left, r->content_rect.top, r->content_rect.width,
                  r->content_rect.height, size, ctx.name + QStringLiteral(".pnl"));
    }

    // Starts at 1 with the program border on, so the voice number skips one. With 2 regions, the
    // program border and one fitting region border, that border is pnl3 and voice is pnl5, not
    // pnl4.
    int borderEntries = program.Frame ? 1 : 0;
    for (window_struct* r : regions) {
        if (!region_border_fits(*r)) continue;
        ++n;
        ++borderEntries;
        const QString item = QStringLiteral("pnl%1").arg(n);
        const QByteArray block = border_block(r->Panel_Width, r->Panel_Height, r->Panel_Frame, r->Panel_Frame_Action,
                                              r->Panel_Frame_Speed, r->frame_pattern);
        QString error;
        if (!write_border_file(block, folder, item, &error)) {
            show_failure(file_failed_message(play_file_path(folder, item, QStringLiteral(".pnl")), error));
            return fail();
        }
        // A border entry covers the whole panel, shifted by the program border, while the region's
        // own entry covers only its content.
        put_entry(w, LETTER_BORDER, P + r->Panel_Left, P + r->Panel_Top, r->Panel_Width, r->Panel_Height,
                  kBorderItemSize, item + QStringLiteral(".pnl"));
    }

    if (program.tts.TTS_Enable) {
        // Counted with the program border, so with it on one number is skipped;
        // the entry carries the same name as the file.
        const QString item = QStringLiteral("pnl%1").arg(int(regions.size()) + borderEntries + 1);
        QString error;
        const qint64 size = write_voice_file(program, folder, item, &error);
        // A voice file of size 0 counts as a failure as well.
        if (size <= 0) {
            show_failure(file_failed_message(play_file_path(folder, item, QStringLiteral(".pnl")), error));
            return fail();
        }
        put_entry(w, LETTER_VOICE, 0, 0, 0, 0, size, item + QStringLiteral(".pnl"));
    }

    // Computed last, over the finished head and table, so any later change to the bytes would make
    // it wrong.
    w.bytes()[kCheckOffset] = char(xorOf(w.bytes(), kCheckOffset));
    const QString prgPath = play_file_path(folder, name, QStringLiteral(".prg"));
    QString error;
    if (!save_play_file(prgPath, w.bytes(), &error)) {
        show_failure(file_failed_message(prgPath, error));
        return fail();
    }
    return true;
}
