#include "render/render_messages.h"

#include "model/services.h"

namespace render {

void show_message(const QString& text) { message_box(text); }

}  // namespace render
