#pragma once
// A click into a date or time box selects the section clicked (the hours,
// the minutes, the day, ...), so that the digits typed next replace it, as
// they replace the number of a number box. Left to itself the box puts the
// caret inside "01", where every typed digit is refused until Up, Down or
// Tab selects a section. A drag from the click still selects what it covers.
//
// One filter on the application does it for every date and time box the
// program makes; install it once.
class QApplication;

void select_time_sections_on_click(QApplication& app);
