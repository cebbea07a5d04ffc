#pragma once
// What the program entry tells on its own, before the windows exist or after
// they are gone: the refusal of a second copy, and an exception that escaped
// the windows.
#include <QString>
#include <functional>

// The application's icon from "Icon.ico" next to the program, when it is there.
void use_program_icon();

// Another copy runs in `folder`: said on the error output and in a box like
// every other of the program, titled with the title of "config.cfg", its
// text and Qt's buttons in the language "config.cfg" names.
void tell_second_copy(const QString& folder);

// Runs `windows` (making the windows and running the message loop) and gives
// its result. An exception that escapes it goes to the message log and the
// error output and gives 1; no box is shown, since it may come from the
// shutdown save of a stop, which must not wait for a person.
int run_reporting_escapes(const std::function<int()>& windows);
