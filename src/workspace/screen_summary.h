#pragma once
// The four values of the attribute panel's screen summary (controller type,
// size and colour mode, link, project file) for a controller record, in the
// applied language. A colour mode or link mode outside the known ones gives
// an empty name rather than another mode's.
#include <QStringList>

struct control_card_struct;

// Colour mode names as the search dialog shows them: empty until a language
// file is applied; empty for an index outside 0..2.
QString colour_mode_text(int index);

QStringList screen_summary_rows(const control_card_struct& card);
