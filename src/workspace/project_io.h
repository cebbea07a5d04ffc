#pragma once
// How the main window reads and writes the project file at start and at
// shutdown: by default the project-file functions; tests may put doubles in.
#include <QString>
#include <functional>

struct project_io_hooks {
    // True when the project was written to path (a failure is logged in red).
    std::function<bool(const QString& path)> write;
    // Opens the project at path (a read error is shown in a message box).
    std::function<void(const QString& path)> open;
};

project_io_hooks& project_io();
// The project-file functions.
project_io_hooks default_project_io();

// The shutdown name for a project that was never saved: the first
// "<folder>led_<n>.led" (n = 0, 1, ...) that does not exist. Counting goes on
// past 1000 so that no existing project is ever overwritten.
QString free_project_name(const QString& folder);
