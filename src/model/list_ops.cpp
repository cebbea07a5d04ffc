/*
 * Keeps three levels of circular doubly linked lists: programs of a play list, regions of a
 * program and files of a region. Each list has its first item, current item, current index and
 * count, and insert_after_current and delete_current keep these in step. Every add or delete first
 * calls current_or_refuse to get the current items down to the level it needs. A new item goes
 * after the current one and becomes current. Deleting frees the current item and what it holds,
 * and its successor becomes current.
 */
#include "list_ops.h"

#include "effects_colours.h"
#include "message_text.h"
#include "region_defaults.h"
#include "screen_defaults.h"
#include "services.h"

namespace {

// After the current item of a list was unlinked: its successor becomes
// current (and first when the first item went); the index stays, or goes to 0
// when the last position was deleted.
template <typename T>
void after_delete(T*& first, T*& current, i32& index, i32 countAfter, T* successor, bool wasFirst) {
    // No items remain: all marks are cleared and the index becomes -1.
    if (countAfter <= 0) {
        first = current = nullptr;
        index = -1;
        return;
    }
    current = successor;
    if (wasFirst) first = successor;
    // Example: in 3 items, deleting index 2 leaves count 2. The successor wraps to the first item,
    // and index 2 >= 2 resets the index to 0, which matches that item.
    if (index >= countAfter) index = 0;
}

template <typename T> void insert_after_current(T*& first, T*& current, i32& index, i32& count, T* item) {
    if (count <= 0 || !current) {
        // An empty list starts as a single item linked to itself.
        item->prev = item->next = item;
        first = current = item;
        index = 0;
        count = 1;
        return;
    }
    // The item is spliced between current and its successor, so the index grows by one: inserting
    // after index 1 of 3 gives index 2 and count 4.
    item->prev = current;
    item->next = current->next;
    current->next->prev = item;
    current->next = item;
    current = item;
    ++index;
    ++count;
}

// Unlinks the current item, frees it and moves the current mark on.
template <typename T> void delete_current(T*& first, T*& current, i32& index, i32& count) {
    T* item = current;
    // The successor and whether the item was first are read before the item is freed.
    T* successor = item->next;
    const bool wasFirst = item == first;
    --count;
    // For a single item, prev and next are the item itself, so these writes touch only the node
    // being deleted.
    item->prev->next = item->next;
    item->next->prev = item->prev;
    delete item;
    after_delete(first, current, index, count, successor, wasFirst);
}

constexpr message_text kNoScreen{"NoScreen", "Please create a screen first!", u"请先创建显示屏!"};
constexpr message_text kNoProgram{"NoProgram", "Please create a program first!", u"请先创建节目!"};
constexpr message_text kNoRegion{"NoRegion", "Please create a region first!", u"请先创建窗口!"};
constexpr message_text kProgramsFull{"ProgramsFull", "The number of programs has reached its maximum!",
                                     u"节目数量已满!"};
constexpr message_text kProgramAddedAfter{"ProgramAddedAfter", "A new program was added after the current one!",
                                          u"在当前节目后添加新节目!"};
constexpr message_text kNoProgramToDelete{"NoProgramToDelete", "There is no program to delete!", u"无节目可删!"};
constexpr message_text kNoRegionToDelete{"NoRegionToDelete", "There is no region to delete!", u"无窗口可删!"};
constexpr message_text kFilesFull{"FilesFull", "The number of files has reached its maximum!", u"文件数已满!"};
constexpr message_text kNoFileToDelete{"NoFileToDelete", "There is no file to delete!", u"无文件可删!"};

// Logs only a non-empty text. It always returns false, so callers can return its result directly.
bool refuse(const QString& text) {
    if (!text.isEmpty()) log_message(LOG_RED, text);
    return false;
}

void free_files(window_struct* w) {
    file_struct* f = w->first_file;
    // Walks at most file_count nodes; a circular list has no null end to stop at.
    for (i32 i = 0; i < w->file_count && f; ++i) {
        file_struct* next = f->next;
        delete f;
        f = next;
    }
    w->first_file = w->current_file = nullptr;
    w->file_count = 0;
}

}  // namespace

bool current_or_refuse(screen_struct* screen, current_level needed, current_items* out, const QString& missing,
                       current_level missing_from, QString* why) {
    auto text = [&](current_level level, const message_text* standard) {
        // The caller's text applies from missing_from downward. The file level has no standard
        // text, so a missing file is refused silently unless a text is given.
        if (!missing.isEmpty() && level >= missing_from) return missing;
        return standard ? language_text_or(*standard) : QString();
    };
    // Also hands the reason to why before logging it.
    auto refuse = [why](const QString& reason) {
        if (why) *why = reason;
        return ::refuse(reason);
    };
    *out = current_items();
    out->list = screen ? screen->play_list : nullptr;
    // A missing screen always gets the standard text; `missing` never replaces it.
    if (!out->list) return refuse(language_text_or(kNoScreen));
    if (needed == current_level::screen) return true;
    play_list_struct* pl = out->list;
    if (pl->program_count <= 0 || !pl->current_program) return refuse(text(current_level::program, &kNoProgram));
    out->program = pl->current_program;
    if (needed == current_level::program) return true;
    if (out->program->region_count <= 0 || !out->program->current_region)
        return refuse(text(current_level::region, &kNoRegion));
    out->region = out->program->current_region;
    if (needed == current_level::region) return true;
    if (out->region->file_count <= 0 || !out->region->current_file) return refuse(text(current_level::file, nullptr));
    out->file = out->region->current_file;
    return true;
}

void free_program_regions(program_struct* p, bool hide_panels) {
    window_struct* w = p->first_region;
    for (i32 i = 0; i < p->region_count && w; ++i) {
        window_struct* next = w->next;
        free_files(w);
        // Panels are hidden before their region is freed.
        if (hide_panels && w->region_panel) w->region_panel->hide();
        delete w;
        w = next;
    }
    p->first_region = p->current_region = nullptr;
    p->region_count = 0;
}

bool add_program(screen_struct* screen, int) {
    current_items at;
    if (!current_or_refuse(screen, current_level::screen, &at)) return false;
    play_list_struct* pl = at.list;
    if (pl->program_count >= screen->max_programs) return refuse(language_text_or(kProgramsFull));
    const QString prefix =
        language_text(QStringLiteral("button"), QStringLiteral("Program"), QStringLiteral("Program"));
    // Example: with next_program_number 4, the name is the prefix, a dash and 4. Numbers only
    // restart at 1 in clear_project.
    const QString name = prefix + QLatin1Char('-') + QString::number(pl->next_program_number);
    ++pl->next_program_number;

    auto* p = new program_struct;
    // Checked before the insert, which changes program_count.
    const bool hadPrograms = pl->program_count > 0 && pl->current_program;
    insert_after_current(pl->first_program, pl->current_program, pl->current_program_index, pl->program_count, p);
    if (hadPrograms) log_message(LOG_BLUE, language_text_or(kProgramAddedAfter));
    p->owner = pl;
    init_program(p, name, local_now().date());
    return true;
}

bool delete_program(screen_struct* screen, int) {
    current_items at;
    if (!current_or_refuse(screen, current_level::program, &at, language_text_or(kNoProgramToDelete))) return false;
    play_list_struct* pl = at.list;
    free_program_regions(at.program, true);
    delete_current(pl->first_program, pl->current_program, pl->current_program_index, pl->program_count);
    return true;
}

void clear_project(screen_struct* screen) {
    if (!screen || !screen->play_list) return;
    play_list_struct* pl = screen->play_list;
    pl->next_program_number = 1;
    // Starting at the first program lets each delete_program remove the front item, and its
    // successor becomes the new first. The loop count is taken once because program_count drops
    // with each deletion.
    pl->current_program = pl->first_program;
    pl->current_program_index = pl->first_program ? 0 : -1;
    for (i32 n = pl->program_count; n > 0; --n) delete_program(screen);
    pl->card.Prj_File.clear();
}

bool add_window(screen_struct* screen, i32 type, bool named_by_caller) {
    current_items at;
    if (!current_or_refuse(screen, current_level::program, &at)) return false;
    program_struct* p = at.program;
    // The region limit is shown in a message box, not logged.
    if (p->region_count >= screen->max_regions) {
        message_box(language_text_or(QStringLiteral("Message"), QStringLiteral("MaxmumRegion"),
                                     QStringLiteral("Number of region has reached its maxmum!"),
                                     QStringLiteral(u"窗口数量已满!")));
        return false;
    }
    // Default-initialised: the members set themselves, the text arrays only
    // their first unit.
    auto* w = new window_struct;
    // With a caller-given name, the counter still advances; types whose name_counter_slot_of is
    // negative have no counter.
    if (!named_by_caller)
        w->Panel_Name = next_region_name(p, type);
    else if (const int slot = name_counter_slot_of(type); slot >= 0)
        ++p->name_counters[slot];
    insert_after_current(p->first_region, p->current_region, p->current_region_index, p->region_count, w);
    w->type = type;
    w->owner = p;
    init_region(w, at.list->card, *p);
    return true;
}

bool delete_window(screen_struct* screen, int) {
    current_items at;
    if (!current_or_refuse(screen, current_level::region, &at, language_text_or(kNoRegionToDelete))) return false;
    program_struct* p = at.program;
    window_struct* w = at.region;
    if (w->region_panel) {
        // Design mode is turned off and the panel hidden before the region and its files are
        // freed.
        w->region_panel->setDesignMode(false);
        w->region_panel->hide();
    }
    free_files(w);
    delete_current(p->first_region, p->current_region, p->current_region_index, p->region_count);
    // When the program has no regions left, each name counter from COUNTER_IMAGE_TEXT to
    // COUNTER_DIAL starts again at 1.
    if (p->region_count == 0)
        for (int slot = COUNTER_IMAGE_TEXT; slot <= COUNTER_DIAL; ++slot) p->name_counters[slot] = 1;
    return true;
}

namespace {
constexpr message_text kPathNotText{"PathNotText", "The file path holds characters that cannot be stored!",
                                    u"文件路径含有无法识别的字符!"};
constexpr message_text kPathTooLong{"PathTooLong", "The file path is too long!", u"文件路径过长!"};
}  // namespace

bool file_path_fits(const QString& path, QByteArray* bytes, QString* why) {
    // A path that the system code page cannot hold, or that does not fit,
    // would name another file: refuse it rather than store a broken one.
    QByteArray b;
    QString reason;
    // Paths the narrow encoding cannot represent, or that encode to a NUL byte, are refused.
    if (!narrow_path_encode(path, &b) || b.contains('\0'))
        reason = language_text_or(kPathNotText);
    else if (b.size() > qsizetype(decltype(file_struct::path)::capacity - 1))
        reason = language_text_or(kPathTooLong);
    if (why) *why = reason;
    // bytes receives the encoded form even when the path is refused.
    if (bytes) *bytes = b;
    return reason.isEmpty();
}

bool add_file(screen_struct* screen, const QString& path, QString* why) {
    auto fail = [why](const QString& text) {
        if (why) *why = text;
        return refuse(text);
    };
    current_items at;
    // No custom text is given, so the standard refusals apply; why passes them on to the caller.
    if (!current_or_refuse(screen, current_level::region, &at, QString(), current_level::program, why)) return false;
    window_struct* w = at.region;
    if (w->file_count >= screen->max_files) return fail(language_text_or(kFilesFull));
    QByteArray bytes;
    QString reason;
    if (!file_path_fits(path, &bytes, &reason)) return fail(reason);
    auto* f = new file_struct;
    // Bytes are stored only after file_path_fits has accepted them.
    f->path.set_bytes(bytes);
    insert_after_current(w->first_file, w->current_file, w->current_file_index, w->file_count, f);
    return true;
}

bool delete_file(screen_struct* screen) {
    current_items at;
    // missing_from file limits the "no file to delete" text to a missing file. A missing program
    // or region still gets its standard text.
    if (!current_or_refuse(screen, current_level::file, &at, language_text_or(kNoFileToDelete), current_level::file))
        return false;
    window_struct* w = at.region;
    delete_current(w->first_file, w->current_file, w->current_file_index, w->file_count);
    return true;
}

namespace {
template <typename T> bool select_item(T* first, i32 count, i32 index, T*& current, i32& currentIndex) {
    // Walks from the first item, so the cost grows with the index.
    T* item = list_item_at(first, count, index);
    // Out of range: the current item and index are left as they were.
    if (!item) return false;
    current = item;
    currentIndex = index;
    return true;
}
}  // namespace

bool select_program(play_list_struct* list, i32 index) {
    // A null list gives false without a lookup.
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
