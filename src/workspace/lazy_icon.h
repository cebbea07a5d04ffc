#pragma once
// An icon made only when it is first drawn, measured or asked for a pixmap,
// for icons of which most are never shown (menu items, hidden buttons).
#include <QIcon>
#include <functional>

QIcon lazy_icon(std::function<QIcon()> make);
