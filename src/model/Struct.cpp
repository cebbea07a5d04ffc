/*
 * Holds the editor's in-memory model: one root with circular doubly linked lists of screens, each
 * screen's play list of programs, each program's regions and each region's files. Every list keeps
 * a first item, a current item, a current index and a count, and insert_after_current, unlink and
 * after_delete keep these four in step. Each add inserts after the current item and makes the new
 * one current. The add and delete functions refuse with a message when a level above is missing or
 * a limit set by init_screen is reached. Region creation fills per-type defaults from built-in
 * templates and glyph lists, localised when a language file is loaded, and the file also keeps the
 * effect-name table and the colour-code helpers.
 */
#include "Struct.h"

#include <QFile>
#include <QStringList>

#include "platform/apppaths.h"
#include "platform/codepage.h"
#include "platform/profile.h"
#include "services.h"

// The model root: null until create_media_edt runs, and null again after destroy_media_edt.
media_edt_struct* media_edt = nullptr;
tj_name_struct tj_name;

namespace {
// Lets ensure_media_edt create the root at most once until destroy_media_edt clears it.
bool media_edt_made = false;

const QString kRefuseNoScreen = QStringLiteral(u"请先创建显示屏!");
const QString kRefuseNoProgram = QStringLiteral(u"请先创建节目!");
const QString kRefuseNoRegion = QStringLiteral(u"请先创建窗口!");
}  // namespace

// ---------------------------------------------------------------------------
// Text helpers

bool narrow_path_encode(const QString& text, QByteArray* out) { return plat::toSystem(text, out); }
QString narrow_path_decode(const QByteArray& bytes) { return plat::fromSystemLossy(bytes); }

// ---------------------------------------------------------------------------
// Palette and colour codes

const plat::WinColor screen_palette[3][7] = {
    {0x0000FF, 0, 0, 0, 0, 0, 0},
    {0x0000FF, 0x00FF00, 0x00FFFF, 0, 0, 0, 0},
    {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFF00, 0xFF00FF, 0xFFFFFF},
};

// The row is the card's Screen_Color modulo 3 and the column the position 0..6. A missing screen
// or play list, or a position outside 0..6, gives 0, and rows with fewer colours are padded with
// 0.
plat::WinColor palette_colour(const screen_struct* screen, int position) {
    if (!screen || !screen->play_list || position < 0 || position > 6) return 0;
    return screen_palette[screen->play_list->card.Screen_Color % 3][position];
}

namespace {
const u32 kCodeColours[8] = {0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
}

// Searches codes 1..7 only, so the colour held at entry 0 never maps to code 0 and falls to 1 like
// any unknown colour.
u8 color_to_code(u32 colour) {
    for (u8 code = 1; code <= 7; ++code)
        if (kCodeColours[code] == colour) return code;
    return 1;
}

// Codes outside 1..7 give 0x0000FF, the same value as code 1, matching the fallback of
// color_to_code.
u32 code_to_color(u8 code) {
    if (code >= 1 && code <= 7) return kCodeColours[code];
    return 0x0000FF;
}

// a goes above bit 16 and b and c take one byte each below it: (1, 2, 3) gives 0x010203. A b or c
// above 255 spills into the field above.
u32 pack_three_bytes(u16 a, u16 b, u16 c) { return u32(a) * 65536u + u32(b) * 256u + u32(c); }

// Inverse of pack_three_bytes for values below 2^24: a takes everything above bit 16, and b and c
// one byte each. Null outputs are skipped, and the result is always 0.
int unpack_three_bytes(u32 v, u16* a, u16* b, u16* c) {
    if (a) *a = u16(v >> 16);
    if (b) *b = u16((v >> 8) & 0xFF);
    if (c) *c = u16(v & 0xFF);
    return 0;
}

// ---------------------------------------------------------------------------
// Effect names

namespace {
// Thirty effect names in display order; kGroupSizes splits them into four groups whose sizes sum
// to 30.
const char16_t* const kEffectNames[30] = {
    u"立即显示",       u"左移",           u"右移",           u"上移",           u"下移",           u"左填充",
    u"右填充",         u"上填充",         u"下填充",         u"从左上角填充",   u"从左下角填充",   u"从右上角填充",
    u"从右下角填充",   u"两边向中间填充", u"中间向两边填充", u"上下向中间填充", u"中间向上下填充", u"左右交叉填充",
    u"上下交叉填充",   u"垂直百叶窗",     u"水平百叶窗",     u"中间向四边填充", u"四边向中间填充", u"中间向四角填充",
    u"四角向中间填充", u"360旋转",        u"180旋转",        u"向左镭射",       u"向右镭射",       u"飘雪",
};
const int kGroupSizes[4] = {5, 9, 9, 7};
}  // namespace

// Resets tj_name and copies the names group by group, so effect number n is the n-th name counted
// across groups.
void fill_tj_name() {
    tj_name = tj_name_struct();
    tj_name.group_count = 4;
    int n = 0;
    for (int g = 0; g < 4; ++g) {
        tj_name.group_sizes[g] = kGroupSizes[g];
        for (int i = 0; i < kGroupSizes[g]; ++i) tj_name.names[g][i] = QString::fromUtf16(kEffectNames[n++]);
    }
}

// Walks the groups subtracting each size: with sizes 5, 9, 9, 7, number 7 passes group 0 (7 - 5 =
// 2) and returns names[1][2]. A negative number, or 30 and above, gives an empty string.
QString effect_name(int number) {
    if (number < 0) return QString();
    for (int g = 0; g < tj_name.group_count && g < 5; ++g) {
        if (number < tj_name.group_sizes[g]) return tj_name.names[g][number];
        number -= tj_name.group_sizes[g];
    }
    return QString();
}

// ---------------------------------------------------------------------------
// Root and screens

screen_struct* current_screen() { return media_edt ? media_edt->current_screen : nullptr; }

// Built once on first call; new_screen_server_defaults starts as a copy of it that callers may
// change for screens made later.
const server_defaults& builtin_server_defaults() {
    static const server_defaults d{QStringLiteral("relay.example.net"), QStringLiteral("qzwpv"),
                                   QStringLiteral("qzwpv")};
    return d;
}

server_defaults& new_screen_server_defaults() {
    static server_defaults d = builtin_server_defaults();
    return d;
}

// Points media_edt at a fresh root whose screen_count is 0, so add_screen builds a ring of one
// screen; it always returns true.
bool create_media_edt() {
    auto* root = new media_edt_struct();
    root->screen_count = 0;
    media_edt = root;
    add_screen(root, 0);
    return true;
}

void ensure_media_edt() {
    if (media_edt_made) return;
    media_edt_made = true;
    create_media_edt();
}

namespace {
void free_files(window_struct* w) {
    file_struct* f = w->first_file;
    // At most file_count items are visited, so the ring's link back to the first file is never
    // followed; the region is left empty.
    for (i32 i = 0; i < w->file_count && f; ++i) {
        file_struct* next = f->next;
        delete f;
        f = next;
    }
    w->first_file = w->current_file = nullptr;
    w->file_count = 0;
}

// Frees a program's regions and files; hides their panels when asked.
void free_regions(program_struct* p, bool hidePanels) {
    window_struct* w = p->first_region;
    // As with files, the count bounds the walk around the ring; each region's files go before the
    // region itself.
    for (i32 i = 0; i < p->region_count && w; ++i) {
        window_struct* next = w->next;
        free_files(w);
        if (hidePanels && w->region_panel) w->region_panel->hide();
        delete w;
        w = next;
    }
    p->first_region = p->current_region = nullptr;
    p->region_count = 0;
}
}  // namespace

// Frees screens, play lists, programs, regions and files, each ring walked by its count, without
// hiding any panel. Clearing media_edt_made lets ensure_media_edt make a new root.
void destroy_media_edt() {
    if (media_edt) {
        screen_struct* s = media_edt->first_screen;
        for (i32 i = 0; i < media_edt->screen_count && s; ++i) {
            screen_struct* nextScreen = s->next;
            if (play_list_struct* pl = s->play_list) {
                program_struct* p = pl->first_program;
                for (i32 k = 0; k < pl->program_count && p; ++k) {
                    program_struct* nextProgram = p->next;
                    free_regions(p, false);
                    delete p;
                    p = nextProgram;
                }
                delete pl;
            }
            delete s;
            s = nextScreen;
        }
        delete media_edt;
    }
    media_edt = nullptr;
    media_edt_made = false;
}

bool add_screen(media_edt_struct* root, int) {
    if (!root) return false;
    auto* s = new screen_struct();
    // A root with no screens, or missing its first or current screen, starts a new ring of one at
    // index 0; otherwise the screen goes right after the current one and becomes current.
    if (root->screen_count <= 0 || !root->first_screen || !root->current_screen) {
        s->prev = s->next = s;
        root->first_screen = root->current_screen = s;
        root->current_screen_index = 0;
        root->screen_count = 1;
    } else {
        screen_struct* cur = root->current_screen;
        s->prev = cur;
        s->next = cur->next;
        cur->next->prev = s;
        cur->next = s;
        root->current_screen = s;
        ++root->current_screen_index;
        ++root->screen_count;
    }
    // Every new screen gets its own play list and the limits of 12 programs, 3 regions and 16
    // files.
    init_screen(s);
    return true;
}

bool init_screen(screen_struct* screen) {
    screen->name = QStringLiteral(u"显示屏1");
    screen->play_list = new play_list_struct();
    screen->max_programs = 12;
    screen->max_regions = 3;
    screen->max_files = 16;
    init_play_list(screen->play_list);
    return true;
}

// Card defaults are set first. When the led.ctl file named by plat::programFile exists, its
// entries override controller type, id and screen type, and OE and data polarity become 2.
bool init_play_list(play_list_struct* list) {
    list->first_program = nullptr;
    list->current_program = nullptr;
    list->current_program_index = -1;
    list->program_count = 0;

    control_card_struct& c = list->card;
    c.Screen_Mode = 0;
    c.Screen_IP = QStringLiteral("192.168.1.229");
    c.controller_id = 161;
    c.Screen_Control = QStringLiteral("KT-R5");
    c.Screen_Color = 2;

    c.Screen_dhcp = 0;
    c.Screen_Stitic_IP = QStringLiteral("192.168.1.229");
    c.Screen_Stitic_NM = QStringLiteral("255.255.255.0");
    c.Screen_Stitic_GW = QStringLiteral("192.168.1.1");
    c.Screen_Stitic_Port = 50612;

    const server_defaults& sd = new_screen_server_defaults();
    c.Screen_Server_Used = 0;
    c.Screen_Server_Mode = 0;
    c.Screen_Server_IP = QStringLiteral("192.168.1.1");
    c.Screen_Server_Domain = sd.domain;
    c.Screen_Server_Port = 50615;
    c.Screen_Server_Name = sd.name;
    c.Screen_Server_Password = sd.password;
    c.Screen_Server_Beattim = 60;

    // With timer_switch_on at 0, timer_lines writes every slot as off whatever the minutes below.
    c.timer_switch_on = 0;
    const u16 minutes[3][2] = {{60, 180}, {240, 360}, {600, 960}};
    for (int i = 0; i < 3; ++i) {
        c.timer_slots[i].marker = 0;
        c.timer_slots[i].on_minute = minutes[i][0];
        c.timer_slots[i].off_minute = minutes[i][1];
    }

    const QString ctl = plat::programFile(QStringLiteral("led.ctl"));
    if (QFile::exists(ctl)) {
        plat::IniFile ini(ctl);
        c.Screen_Control = ini.readString(QStringLiteral("TYPE"), QStringLiteral("default"), QStringLiteral("KT-R5"));
        // The id is looked up under the controller type just read: no file keeps 161, and a file
        // without that entry gives 162.
        c.controller_id = ini.readInteger(QStringLiteral("ID"), c.Screen_Control, 162);
        c.Screen_Type =
            ini.readString(QStringLiteral("TYPE"), QStringLiteral("default moudle"), QStringLiteral(u"通用P10单红"));
        c.Screen_Da = 2;
        c.Screen_Oe = 2;
    }

    c.Screen_B_Mode = 0;
    c.brightness[0] = 16;
    c.Screen_Width = 512;
    c.Screen_Height = 32;
    list->next_program_number = 1;
    // Runs for every new play list, so the shared tj_name is rebuilt each time.
    fill_tj_name();
    return true;
}

// ---------------------------------------------------------------------------
// Programs, regions, files

namespace {
// After the current item of a list was unlinked: its successor becomes
// current (and first when the first item went); the index stays, or goes to 0
// when the last position was deleted.
template <typename T>
void after_delete(T*& first, T*& current, i32& index, i32 countAfter, T* successor, bool wasFirst) {
    // countAfter is the count already lowered; at zero the list empties and the index becomes -1.
    // Deleting the last of three items at index 2 makes its successor, the first item by the ring,
    // current at index 0.
    if (countAfter <= 0) {
        first = current = nullptr;
        index = -1;
        return;
    }
    current = successor;
    if (wasFirst) first = successor;
    if (index >= countAfter) index = 0;
}

template <typename T> void insert_after_current(T*& first, T*& current, i32& index, i32& count, T* item) {
    // With no items or no current item, the new item becomes a ring of one at index 0. Otherwise
    // it goes right after current and takes the next index: current index 1 of 3 gives a new
    // current at index 2 of 4.
    if (count <= 0 || !current) {
        item->prev = item->next = item;
        first = current = item;
        index = 0;
        count = 1;
        return;
    }
    item->prev = current;
    item->next = current->next;
    current->next->prev = item;
    current->next = item;
    current = item;
    ++index;
    ++count;
}

template <typename T> void unlink(T* item) {
    // Only the neighbours are relinked; the item's own links and the list's first and current are
    // left to the caller.
    item->prev->next = item->next;
    item->next->prev = item->prev;
}
}  // namespace

bool add_program(screen_struct* screen, int) {
    play_list_struct* pl = screen ? screen->play_list : nullptr;
    if (!pl) {
        log_message(LOG_RED, kRefuseNoScreen);
        return false;
    }
    if (pl->program_count >= screen->max_programs) {
        log_message(LOG_RED, QStringLiteral(u"节目数量已满!"));
        return false;
    }
    // The number only grows and deletes never lower it, so names stay unique within a play list: a
    // third add is Program-3 even after earlier programs were deleted.
    const QString prefix = has_language_file() ? language_text(QStringLiteral("button"), QStringLiteral("Program"),
                                                               QStringLiteral("Program"))
                                               : QStringLiteral("Program");
    const QString name = prefix + QLatin1Char('-') + QString::number(pl->next_program_number);
    ++pl->next_program_number;

    auto* p = new program_struct();
    // Read before the insert, which always makes the new program current; only an insert after an
    // existing program is logged.
    const bool hadPrograms = pl->program_count > 0 && pl->current_program;
    insert_after_current(pl->first_program, pl->current_program, pl->current_program_index, pl->program_count, p);
    if (hadPrograms) log_message(LOG_BLUE, QStringLiteral(u"在当前节目后添加新节目!"));

    p->owner = pl;
    p->region_count = 0;
    p->current_region_index = -1;
    p->Program_Name = name;

    p->Frame = 0;
    p->Frame_Width = 0;
    p->Frame_Color = 0;
    p->Frame_Style = 0;
    p->Frame_Mode = 1;
    for (int i = 0; i < 4; ++i) {
        p->Frame_Action[i] = 1;
        p->Frame_Speed[i] = 0;
    }
    p->Frame_Name.clear();
    // Every region-name counter of a new program starts at 1.
    for (i32& n : p->name_counters) n = 1;
    p->Play_Mode = 3;
    p->Play_Counts = 1;

    // The end date keeps month and day and only adds one to the year, as the
    // controller's schedule expects.
    const QDate today = local_now().date();
    p->start_date = {u16(today.year()), u16(today.month()), u16(today.day())};
    p->end_date = {u16(today.year() + 1), u16(today.month()), u16(today.day())};
    p->start_time = {0, 0, 0};
    p->end_time = {23, 59, 59};
    p->Play_Week = 255;
    p->Play_Time_Type = 0;
    p->tts.TTS_Enable = 0;
    p->tts.TTS_Text.clear();
    p->tts.TTS_Play_Counts = 1;
    p->tts.TTS_Restart = 0;
    return true;
}

bool delete_program(screen_struct* screen, int) {
    play_list_struct* pl = screen ? screen->play_list : nullptr;
    if (!pl) {
        log_message(LOG_RED, kRefuseNoScreen);
        return false;
    }
    if (pl->program_count <= 0 || !pl->current_program) {
        log_message(LOG_RED, QStringLiteral(u"无节目可删!"));
        return false;
    }
    // The count is lowered first so after_delete gets the remaining count. When the program was
    // the only one, its successor is itself, which after_delete ignores because the count is then
    // 0.
    --pl->program_count;
    program_struct* p = pl->current_program;
    // Regions and files go, and their panels are hidden, before the program is unlinked.
    free_regions(p, true);
    program_struct* successor = p->next;
    const bool wasFirst = p == pl->first_program;
    unlink(p);
    delete p;
    after_delete(pl->first_program, pl->current_program, pl->current_program_index, pl->program_count, successor,
                 wasFirst);
    return true;
}

bool delete_window(screen_struct* screen, int) {
    play_list_struct* pl = screen ? screen->play_list : nullptr;
    if (!pl) {
        log_message(LOG_RED, kRefuseNoScreen);
        return false;
    }
    program_struct* p = pl->program_count > 0 ? pl->current_program : nullptr;
    if (!p || p->region_count <= 0 || !p->current_region) {
        log_message(LOG_RED, QStringLiteral(u"无窗口可删!"));
        return false;
    }
    --p->region_count;
    window_struct* w = p->current_region;
    // The panel leaves design mode and is hidden before its region is freed.
    if (w->region_panel) {
        w->region_panel->setDesignMode(false);
        w->region_panel->hide();
    }
    window_struct* successor = w->next;
    const bool wasFirst = w == p->first_region;
    unlink(w);
    free_files(w);
    delete w;
    // Removing the last region also resets the counters from COUNTER_IMAGE_TEXT through
    // COUNTER_DIAL to 1, so names of those types count from 1 again.
    if (p->region_count == 0) {
        p->first_region = p->current_region = nullptr;
        p->current_region_index = -1;
        for (int slot = COUNTER_IMAGE_TEXT; slot <= COUNTER_DIAL; ++slot) p->name_counters[slot] = 1;
    } else {
        after_delete(p->first_region, p->current_region, p->current_region_index, p->region_count, successor, wasFirst);
    }
    return true;
}

namespace {
// The current region of the screen's current program, after the common
// refusals of the file operations (logged); null when refused.
window_struct* file_region(screen_struct* screen) {
    play_list_struct* pl = screen ? screen->play_list : nullptr;
    if (!pl) {
        log_message(LOG_RED, kRefuseNoScreen);
        return nullptr;
    }
    if (pl->program_count <= 0 || !pl->current_program) {
        log_message(LOG_RED, kRefuseNoProgram);
        return nullptr;
    }
    program_struct* p = pl->current_program;
    if (p->region_count <= 0 || !p->current_region) {
        log_message(LOG_RED, kRefuseNoRegion);
        return nullptr;
    }
    return p->current_region;
}
}  // namespace

bool add_file(screen_struct* screen, const QString& path) {
    window_struct* w = file_region(screen);
    if (!w) return false;
    if (w->file_count >= screen->max_files) {
        log_message(LOG_RED, QStringLiteral(u"文件数已满!"));
        return false;
    }
    // A path that the system code page cannot hold, or that does not fit,
    // would name another file: refuse it rather than store a broken one.
    QByteArray bytes;
    if (!narrow_path_encode(path, &bytes) || bytes.contains('\0')) {
        log_message(LOG_RED, QStringLiteral(u"文件路径含有无法识别的字符!"));
        return false;
    }
    // The encoded path must leave one byte of the fixed path field spare: with a capacity of N, N
    // - 1 bytes is the longest path taken.
    if (bytes.size() > qsizetype(decltype(file_struct::path)::capacity - 1)) {
        log_message(LOG_RED, QStringLiteral(u"文件路径过长!"));
        return false;
    }
    auto* f = new file_struct();
    f->path.set_bytes(bytes);
    i32 count = w->file_count;
    insert_after_current(w->first_file, w->current_file, w->current_file_index, count, f);
    w->file_count = count;
    // Defaults are set after the insert; the new file is already current.
    f->In_Action = 0;
    f->Algin = 1;
    f->In_Speed = 1;
    f->Rotate = 0;
    f->Stay = 5;
    f->Enter_Stay = 0;
    f->V_Align = 0;
    return true;
}

bool delete_file(screen_struct* screen) {
    window_struct* w = file_region(screen);
    if (!w) return false;
    if (w->file_count <= 0 || !w->current_file) {
        log_message(LOG_RED, QStringLiteral(u"无文件可删!"));
        return false;
    }
    // As with programs, the count is lowered before after_delete, and the deleted file's successor
    // becomes current.
    --w->file_count;
    file_struct* f = w->current_file;
    file_struct* successor = f->next;
    const bool wasFirst = f == w->first_file;
    unlink(f);
    delete f;
    after_delete(w->first_file, w->current_file, w->current_file_index, w->file_count, successor, wasFirst);
    return true;
}

namespace {
// When list_item_at gives null, current and its index stay as they were and false is returned.
template <typename T> bool select_item(T* first, i32 count, i32 index, T*& current, i32& currentIndex) {
    T* item = list_item_at(first, count, index);
    if (!item) return false;
    current = item;
    currentIndex = index;
    return true;
}
}  // namespace

// A null list is refused before select_item is reached; the region and file versions below do the
// same.
bool select_program(play_list_struct* list, i32 index) {
    return list && select_item(list->first_program, list->program_count, index, list->current_program,
                               list->current_program_index);
}

bool select_region(program_struct* program, i32 index) {
    return program && select_item(program->first_region, program->region_count, index, program->current_region,
                                  program->current_region_index);
}

bool select_file(window_struct* region, i32 index) {
    return region &&
           select_item(region->first_file, region->file_count, index, region->current_file, region->current_file_index);
}

// ---------------------------------------------------------------------------
// Region creation

int name_counter_slot_of(int type) {
    static const int kSlots[11] = {
        COUNTER_IMAGE_TEXT, COUNTER_TIME,         COUNTER_SUBTITLE,      COUNTER_DIAL,     COUNTER_TIMER,
        COUNTER_SENSOR,     COUNTER_DYNAMIC_FONT, COUNTER_MULTIFUNCTION, COUNTER_FESTIVAL, COUNTER_DYNAMIC_DRAWING,
        COUNTER_WEATHER};
    // Types 0 to 10 map in order to their counter slots. Any other type gives -1, which add_window
    // takes as no counter and an empty region name.
    return type >= 0 && type <= 10 ? kSlots[type] : -1;
}

QString region_name_prefix(int type) {
    struct Entry {
        const char* key;
        const char16_t* builtIn;
    };
    static const Entry entries[11] = {
        {"Image/Txt", u"Image/Txt"}, {"Time", u"Time"},
        {"Subtitle", u"Subtitle"},   {"Dial", u"Dial"},
        {"Timer", u"Timer"},         {"Sensor", u"Sensor"},
        {"DyZK", u"动态字库"},       {"MultiFunction", u"MultiFunction"},
        {"Festival", u"Festival"},   {"DyDraw", u"动态绘图"},
        {"Weather", u"天气"},
    };
    // With a language file, the [button] entry under the key is used, falling back to the key
    // itself; without one, the built-in text, Chinese for three types.
    if (type < 0 || type > 10) return QString();
    const QString key = QString::fromLatin1(entries[type].key);
    if (has_language_file()) return language_text(QStringLiteral("button"), key, key);
    return QString::fromUtf16(entries[type].builtIn);
}

namespace {
// Puts LF between items, plus one more when trailing is set; empty items give empty lines, so a,
// "", b gives a, an empty line, then b.
QString join_lines(std::initializer_list<const char16_t*> lines, bool trailing) {
    QString s;
    bool firstLine = true;
    for (const char16_t* l : lines) {
        if (!firstLine) s += QLatin1Char('\n');
        s += QString::fromUtf16(l);
        firstLine = false;
    }
    if (trailing) s += QLatin1Char('\n');
    return s;
}

const QString& glyph_list(int n) {
    static const QString list1 =
        join_lines({u"0",      u"1", u"2",  u"3",  u"4",      u"5",      u"6",      u"7",      u"8",      u"9",
                    u"-",      u":", u".",  u" ",  u"星期一", u"星期二", u"星期三", u"星期四", u"星期五", u"星期六",
                    u"星期日", u"/", u"年", u"月", u"日",     u"时",     u"分",     u"秒",     u"上午",   u"下午"},
                   false);
    static const QString list2 = join_lines(
        {u"0", u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u" ", u"", u"天", u"小时", u"分", u"秒", u"", u""},
        true);
    static const QString list3 =
        join_lines({u"0", u"1", u"2", u"3", u"4",    u"5",    u"6",    u"7",      u"8",   u"9",
                    u" ", u"",  u"-", u".", u"温度", u"湿度", u"噪声", u"\u2103", u"%RH", u"db(A)"},
                   true);
    static const QString list4 =
        join_lines({u"0",      u"1",      u"2",      u"3", u"4",  u"5",      u"6",      u"7",      u"8",
                    u"9",      u"-",      u":",      u".", u" ",  u"星期一", u"星期二", u"星期三", u"星期四",
                    u"星期五", u"星期六", u"星期日", u"/", u"年", u"月",     u"日",     u"北京"},
                   false);
    static const QString list5 = join_lines({u"0",         u"1",         u"2",           u"3",
                                             u"4",         u"5",         u"6",           u"7",
                                             u"8",         u"9",         u" ",           u"",
                                             u"-",         u".",         u"\uFF5E",      u"",
                                             u"",          u"风力",      u"紫外线",      u"湿度",
                                             u"\u2103",    u"转",        u"级",          u"今天",
                                             u"明天",      u"后天",      u"晴",          u"多云",
                                             u"阴",        u"阵雨",      u"雷阵雨",      u"雷阵雨伴有冰雹",
                                             u"雨夹雪",    u"小雨",      u"中雨",        u"大雨",
                                             u"暴雨",      u"大暴雨",    u"特大暴雨",    u"阵雪",
                                             u"小雪",      u"中雪",      u"大雪",        u"暴雪",
                                             u"雾",        u"冻雨",      u"沙尘暴",      u"小雨-中雨",
                                             u"中雨-大雨", u"大雨-暴雨", u"暴雨-大暴雨", u"大暴雨-特大暴雨",
                                             u"小雪-中雪", u"中雪-大雪", u"大雪-暴雪",   u"浮尘",
                                             u"扬沙",      u"强沙尘暴",  u"霾"},
                                            false);
    static const QString none;
    // Only numbers 1 to 5 have a list, and only lists 2 and 3 end with a line break; the lists
    // live in function-local statics, so the returned reference stays valid.
    switch (n) {
    case 1:
        return list1;
    case 2:
        return list2;
    case 3:
        return list3;
    case 4:
        return list4;
    case 5:
        return list5;
    default:
        return none;
    }
}

const QString& template_text(int n) {
    static const QString t1 = QStringLiteral("[D1_2_0][D1_3_0][S11][D1_4_0][D1_5_0][S11][D1_6_0][D1_7_0]");
    static const QString t2 = QStringLiteral("[D8_1_0][D8_2_0][D8_3_0][D8_4_0][D8_5_0][D8_6_0][D8_7_0][S12]");
    static const QString t3 = QStringLiteral("[S14][D5_3_11][D5_4_0][D5_5_0][D5_6_0][S13][D5_7_0][S17]");
    static const QString t4 = QStringLiteral("[S25]\n[D0_4_0][D0_5_0][S23][D0_6_0][D0_7_0][S24]");
    static const QString t5 =
        QStringLiteral("[S23]\n[D10_0_59]\n[S16][D10_4_0][D10_5_0][D10_6_0][S14][D11_0_0][D11_1_0][D11_2_0][S20]\n"
                       "[S15][D10_1_0][D10_2_0][D10_3_0]");
    static const QString none;
    // Returns a reference to a function-local static, so it stays valid; numbers other than 1 to 5
    // give the empty string.
    switch (n) {
    case 1:
        return t1;
    case 2:
        return t2;
    case 3:
        return t3;
    case 4:
        return t4;
    case 5:
        return t5;
    default:
        return none;
    }
}

// Splits at LF, CR or CR LF; a final line ending adds no empty line.
QStringList split_lines(const QString& text) {
    QStringList lines;
    QString cur;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
            lines << cur;
            cur.clear();
            if (ch == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ++i;
        } else {
            cur += ch;
        }
    }
    // A trailing empty piece is dropped but inner ones are kept: a, CR LF, b, CR LF gives two
    // lines, and a, LF, LF, b gives a, an empty line and b.
    if (!cur.isEmpty()) lines << cur;
    return lines;
}

// The glyph list of a timer or sensor region with its words from the language file.
QString localised_glyph_list(int pair, int minLines, int firstLine, std::initializer_list<const char*> keys) {
    if (!has_language_file()) return glyph_list(pair);
    QStringList lines = split_lines(glyph_list(pair));
    if (lines.size() > minLines) {
        int i = firstLine;
        for (const char* k : keys) {
            const QString key = QString::fromLatin1(k);
            lines[i++] = language_text(QStringLiteral("attribute"), key, key);
        }
    }
    QString out;
    for (const QString& l : lines) out += l + QStringLiteral("\r\n");
    return out;
}

// Style bytes of time and multi-function regions: 3, 3, 0 unless no language
// file is loaded or it is the Chinese one.
void set_clock_styles(window_struct* w) {
    bool western = false;
    // The Chinese language file is recognised by its [menu] Language text; a loaded file that
    // lacks that entry counts as western.
    if (has_language_file())
        western =
            language_text(QStringLiteral("menu"), QStringLiteral("Language"), QString()) != QStringLiteral(u"语言&");
    w->style_bytes[0] = western ? 3 : 0;
    w->style_bytes[1] = western ? 3 : 0;
    w->style_bytes[2] = 0;
}

void set_text_defaults(window_struct* w, int pair, u8 fontSize) {
    // The pair number picks both template_text and glyph_list, so a region's template and glyph
    // list always come from the same pair.
    w->Custom_Com = template_text(pair);
    w->Custom_Str = glyph_list(pair);
    w->Font_Name = QStringLiteral(u"宋体");
    w->Font_Size = fontSize;
    w->Font_Para = 0x40;
    w->Action = 0;
    w->Show_Type = 0;
}

void set_type_settings(window_struct* w, i32 type) {
    // Only the fields of the given type are set; a type with no case here leaves the new window as
    // constructed.
    switch (type) {
    case REGION_IMAGE_TEXT:
    case REGION_SUBTITLE:
        // Image/text and subtitle regions start with an empty file list.
        w->file_count = 0;
        w->current_file_index = -1;
        w->first_file = w->current_file = nullptr;
        break;
    case REGION_TIME:
        set_text_defaults(w, 1, 12);
        w->show_flags[0] = 0;  // Date_Show
        w->show_flags[1] = 0;  // Week_Show
        w->show_flags[2] = 1;  // Time_Show
        w->text_rotation = 0;
        set_clock_styles(w);
        w->colour_bytes[0] = w->colour_bytes[1] = w->colour_bytes[2] = 0;
        w->Diff = {0, 0, 0};
        break;
    case REGION_DIAL:
        for (int i = 0; i < 10; ++i) w->dial_settings[i] = 0;
        w->dial_settings[10] = 2;
        w->dial_settings[11] = 2;
        w->dial_settings[12] = 1;
        w->dial_settings[13] = 2;
        w->dial_settings[14] = 2;
        w->dial_settings[15] = 1;
        // set_text_defaults runs after the dial settings and writes only text fields, so the dial
        // values stay.
        set_text_defaults(w, 4, 10);
        w->show_flags[0] = 1;   // Text_Show
        w->show_flags[1] = 1;   // Date_Show
        w->show_flags[2] = 0;   // Week_Show
        w->style_bytes[1] = 2;  // Date_Style
        w->style_bytes[2] = 0;  // Week_Style
        w->colour_bytes[0] = w->colour_bytes[1] = w->colour_bytes[2] = 0;
        w->Diff = {0, 0, 0};
        break;
    case REGION_TIMER:
        set_text_defaults(w, 2, 12);
        // Replaces the glyph list that set_text_defaults just stored with its localised form.
        w->Custom_Str = localised_glyph_list(2, 15, 12, {"Days", "Hours", "Minutes", "Seconds"});
        w->show_flags[0] = 6;    // Show_Info
        w->colour_bytes[0] = 0;  // Text_Color
        w->colour_bytes[1] = 0;  // Time_Color
        w->target = {2012, 4, 6, 0, 0, 0};
        w->text_rotation = 0;
        break;
    case REGION_SENSOR:
        set_text_defaults(w, 3, 12);
        w->Custom_Str = localised_glyph_list(3, 16, 14, {"Temperature", "Humidity", "Noise"});
        w->show_flags[0] = 7;  // Show_Temp
        w->show_flags[1] = 6;  // Show_Humi
        w->show_flags[2] = 6;  // Show_Noise
        for (u8& c : w->colour_bytes) c = 0;
        w->text_rotation = 0;
        break;
    case REGION_DYNAMIC_FONT:
        w->Font_Size = 12;
        w->Align() = 0;
        w->Win_Type() = 0;
        w->Win_NO() = QStringLiteral("0");
        w->Def_Txt().clear();
        w->Def_Action() = 0;
        w->Def_Action_Speed = 0;
        w->Def_Stay = 5;
        break;
    case REGION_MULTIFUNCTION:
        set_text_defaults(w, 1, 12);
        w->text_rotation = 0;
        w->show_flags[0] = 0;
        w->show_flags[1] = 0;
        w->show_flags[2] = 1;
        set_clock_styles(w);
        w->colour_bytes[0] = w->colour_bytes[1] = w->colour_bytes[2] = 0;
        w->Diff = {0, 0, 0};
        break;
    case REGION_FESTIVAL:
        w->Font_Name = QStringLiteral(u"宋体");
        w->Font_Size = 12;
        w->Font_Para = 0x40;
        w->Action = 0;
        w->Font_Color = 0;
        w->festival_selection = 0;
        w->Text.clear();
        break;
    case REGION_DYNAMIC_DRAWING:
        w->Win_NO() = QStringLiteral("0");
        w->Def_Txt().clear();
        break;
    case REGION_WEATHER:
        set_text_defaults(w, 5, 12);
        // Weather overwrites the font parameter, action and show type that set_text_defaults just
        // set, so the order of these calls matters.
        w->Font_Para = 0x80;
        w->Action = 0x83;
        w->Show_Type = 1;
        {
            const u8 flags[7] = {0, 1, 1, 1, 0, 0, 0};  // Title, Icon, Temp, Weather, Wind, Humidity, UVI
            for (int i = 0; i < 7; ++i) w->show_flags[i] = flags[i];
        }
        w->Icon_Size() = 0;
        w->Show_Day1 = 1;
        w->Show_Day2 = 0;
        w->Show_Day3 = 0;
        w->colour_bytes[0] = 0;  // Color
        w->Province = QStringLiteral(u"北京");
        w->City = QStringLiteral(u"北京");
        w->County = QStringLiteral(u"北京");
        w->text_rotation = 0;
        break;
    default:
        break;
    }
}
}  // namespace

QString default_template(int pair) { return template_text(pair); }
QString default_glyph_list(int pair) { return glyph_list(pair); }

bool add_window(screen_struct* screen, i32 type) {
    play_list_struct* pl = screen ? screen->play_list : nullptr;
    if (!pl) {
        log_message(LOG_RED, kRefuseNoScreen);
        return false;
    }
    if (pl->program_count <= 0 || !pl->current_program) {
        log_message(LOG_RED, kRefuseNoProgram);
        return false;
    }
    program_struct* p = pl->current_program;
    if (p->region_count >= screen->max_regions) {
        message_box(has_language_file() ? language_text(QStringLiteral("Message"), QStringLiteral("MaxmumRegion"),
                                                        QStringLiteral("Number of region has reached its maxmum!"))
                                        : QStringLiteral(u"窗口数量已满!"));
        return false;
    }

    QString name;
    // The counter slot is read before the window exists; a type with no slot gets an empty name,
    // and no counter moves.
    const int slot = name_counter_slot_of(type);
    if (slot >= 0) {
        name = region_name_prefix(type) + QLatin1Char('-') + QString::number(p->name_counters[slot]);
        ++p->name_counters[slot];
    }

    auto* w = new window_struct();
    // The window is linked in and made current before any field is filled.
    insert_after_current(p->first_region, p->current_region, p->current_region_index, p->region_count, w);
    w->Panel_Name = name;
    w->type = type;
    w->owner = p;

    // Seven tenths of the screen, cut toward zero, in integers so that a size
    // that is a multiple of ten gives exactly seven tenths.
    const control_card_struct& c = pl->card;
    w->Panel_Width = i32(qint64(c.Screen_Width) * 7 / 10);
    w->Panel_Height = i32(qint64(c.Screen_Height) * 7 / 10);
    w->Panel_Top = 0;
    // The panel starts at the top right: the default width of 512 gives 358 wide at left 154,
    // moved left by twice the frame width when the program has a frame.
    w->Panel_Left = c.Screen_Width - w->Panel_Width;
    if (p->Frame) w->Panel_Left -= 2 * p->Frame_Width;

    w->Panel_Frame = 0;
    w->Panel_Frame_Color = 0;
    w->Panel_Frame_Mode = 1;
    w->Panel_Frame_Style = 0;
    for (int i = 0; i < 4; ++i) {
        w->Panel_Frame_Action[i] = 1;
        w->Panel_Frame_Speed[i] = 0;
    }
    w->Panel_Frame_Name.clear();

    // Type defaults come last, after the window is linked, named and framed.
    set_type_settings(w, type);
    return true;
}
