#include "render/render_messages.h"

#include "model/effects_colours.h"
#include "model/services.h"

namespace render {

namespace {
int shown = 0;
QStringList not_written;
}  // namespace

void show_message(const QString& text) {
    ++shown;
    message_box(text);
}

int messages_shown() { return shown; }

void note_file_not_written(const QString& line) {
    log_message(LOG_RED, line);
    not_written << line;
}

const QStringList& files_not_written() { return not_written; }

void clear_files_not_written() { not_written.clear(); }

}  // namespace render
