#include "render/render_messages.h"

#include "model/services.h"

namespace render {

namespace {
int shown = 0;
}  // namespace

void show_message(const QString& text) {
    ++shown;
    message_box(text);
}

int messages_shown() { return shown; }

}  // namespace render
