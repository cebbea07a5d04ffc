#pragma once
// A program asked to stop by the system (SIGTERM, SIGINT, SIGHUP: a logout, a
// shutdown, a terminal closed) closes its main window as the operator would,
// so the project is saved first.
#include <QObject>

class QWidget;

// Installs the handlers as early as the program can: a signal that comes
// while the windows are still being made waits for the window below instead
// of killing the program unsaved. Returns false when they could not be
// installed; calling it again does nothing more.
bool catch_stop_signals();

// From then on such a signal (one that came before included) closes the
// window once. Installs the handlers first when that was not done.
bool close_window_on_stop_signals(QWidget* window);

// Whether the window is being closed by such a signal: nobody may be there
// to answer a question.
bool closed_by_stop_signal(const QWidget* window);
