/*
 * Keeps the single model root in a global pointer, beside a flag that makes ensure_media_edt
 * create it only once until destroy_media_edt frees everything and clears both. Screens form a
 * circular doubly linked list. add_screen inserts after the current screen and makes the new one
 * current, and create_media_edt starts the root with one screen through it.
 */
#include "root.h"

#include "list_ops.h"
#include "screen_defaults.h"

media_edt_struct* media_edt = nullptr;

namespace {
// Set before creating, and reset only by destroy_media_edt, so ensure_media_edt runs
// create_media_edt once per root.
bool media_edt_made = false;
}  // namespace

screen_struct* current_screen() { return media_edt ? media_edt->current_screen : nullptr; }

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

void destroy_media_edt() {
    if (media_edt) {
        screen_struct* s = media_edt->first_screen;
        // The ring is circular, so the walk is bounded by screen_count. Each next pointer is saved
        // before its node is deleted.
        for (i32 i = 0; i < media_edt->screen_count && s; ++i) {
            screen_struct* nextScreen = s->next;
            if (play_list_struct* pl = s->play_list) {
                program_struct* p = pl->first_program;
                for (i32 k = 0; k < pl->program_count && p; ++k) {
                    program_struct* nextProgram = p->next;
                    free_program_regions(p, false);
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
    // A root with no usable screen starts a ring of one screen that points to itself.
    if (root->screen_count <= 0 || !root->first_screen || !root->current_screen) {
        s->prev = s->next = s;
        root->first_screen = root->current_screen = s;
        root->current_screen_index = 0;
        root->screen_count = 1;
    } else {
        // Linked in after the current screen, so its index is one more than the current index.
        screen_struct* cur = root->current_screen;
        s->prev = cur;
        s->next = cur->next;
        cur->next->prev = s;
        cur->next = s;
        root->current_screen = s;
        ++root->current_screen_index;
        ++root->screen_count;
    }
    init_screen(s);
    return true;
}
