#pragma once
// The list operations: add and delete of programs, regions and files, each
// acting on the current item of the screen it is given, and the selection of
// an item by position. A refused operation logs its reason in red through the
// message log and changes nothing.
#include <QString>

#include "records.h"

// ---- Current item or refuse --------------------------------------------------

// How far down the current items an operation needs.
enum class current_level { screen, program, region, file };

// The current items of a screen, as far as they exist.
struct current_items {
    play_list_struct* list = nullptr;
    program_struct* program = nullptr;
    window_struct* region = nullptr;
    file_struct* file = nullptr;
};

// Fills *out with the screen's current items down to `needed` and returns
// true; when one is missing, logs the refusal in red and returns false. The
// refusals are "请先创建显示屏!", "请先创建节目!", "请先创建窗口!" (and none for a
// file); `missing`, when given, replaces them for a missing item at level
// `missing_from` or below (deletions say there is nothing to delete).
// `why`, when given, receives the refusal's text.
bool current_or_refuse(screen_struct* screen, current_level needed, current_items* out,
                       const QString& missing = QString(), current_level missing_from = current_level::program,
                       QString* why = nullptr);

// ---- Operations ----------------------------------------------------------------

bool add_program(screen_struct* screen, int unused = 0);
bool delete_program(screen_struct* screen, int unused = 0);
// `named_by_caller`: the caller gives the region its name at once (a file
// being read), so no default name is made; the name counter still advances.
bool add_window(screen_struct* screen, i32 type, bool named_by_caller = false);
bool delete_window(screen_struct* screen, int unused = 0);
// Whether a path fits a file node: the system code page holds it in at most
// 199 bytes. False with *why set ("文件路径含有无法识别的字符!", "文件路径过长!")
// otherwise; *bytes receives the narrow form.
bool file_path_fits(const QString& path, QByteArray* bytes = nullptr, QString* why = nullptr);
// Appends a file after the current one and makes it current; `why`, when
// given, receives the refusal's text (also logged).
bool add_file(screen_struct* screen, const QString& path, QString* why = nullptr);
bool delete_file(screen_struct* screen);

// Deletes every program of the screen and starts the program numbers at 1
// again; the project path is emptied. What "new project" does to the model.
void clear_project(screen_struct* screen);

// Frees a program's regions and their files; hides their panels when asked.
void free_program_regions(program_struct* program, bool hide_panels);

// ---- Positions -------------------------------------------------------------------

// The item at a position of a circular list (counted from 0), or null when the
// position is outside 0..count-1.
template <typename T> T* list_item_at(T* first, i32 count, i32 index) {
    if (!first || index < 0 || index >= count) return nullptr;
    T* p = first;
    for (i32 i = 0; i < index; ++i) p = p->next;
    return p;
}

// Make the item at a position current, storing item and index together as the
// screen tree does; false (and nothing changed) when out of range.
bool select_program(play_list_struct* list, i32 index);
bool select_region(program_struct* program, i32 index);
bool select_file(window_struct* region, i32 index);
