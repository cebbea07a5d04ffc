#pragma once
// A program asked to stop by the system (SIGTERM, SIGINT, SIGHUP: a logout, a
// shutdown, a terminal closed) closes its main window as the operator would,
// so the project is saved first.
#include <QObject>
#include <QString>

class QWidget;

// Installs the handlers as early as the program can: a signal that comes
// while the windows are still being made waits for the window below instead
// of killing the program unsaved. Returns false when they could not be
// installed; calling it again does nothing more.
bool catch_stop_signals();

// From then on such a signal (one that came before included) closes the
// window once. Installs the handlers first when that was not done.
//
// Nobody may be there to answer while it does: from the signal on, no box
// waits for a person. Open dialogs are cancelled, and the program's notifier
// is replaced by one that writes each message to the log and to the error
// output (which the system keeps after the program has ended) and answers
// every question with no, so that the shutdown save always runs.
bool close_window_on_stop_signals(QWidget* window);

// Whether such a signal has come: the window's close then asks nothing.
bool stop_signal_received();

// What is told while nobody may be there to read a box: a red line in the
// message log and a line on the error output.
void report_unattended(const QString& text);
