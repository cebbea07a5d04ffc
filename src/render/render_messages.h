#pragma once
// How the play-file writers tell the operator about a failure: a message box
// through the model's services.
#include <QString>

namespace render {

void show_message(const QString& text);
// How many messages have been shown so far: a caller that reports a failure
// of its own only when its callee has not told the operator yet.
int messages_shown();

}  // namespace render
