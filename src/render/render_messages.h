#pragma once
// How the play-file writers tell the operator about a failure: a message box
// through the model's services.
#include <QString>

namespace render {

void show_message(const QString& text);

}  // namespace render
