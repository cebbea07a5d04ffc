#pragma once
// A program asked to stop by the system (SIGTERM, SIGINT, SIGHUP: a logout, a
// shutdown, a terminal closed) closes its main window as the operator would,
// so the project is saved first.
#include <QObject>

class QWidget;

// Installs the handlers; from then on such a signal closes the window once.
// Returns false when the handlers could not be installed.
bool close_window_on_stop_signals(QWidget* window);
