#pragma once
// How the main window reads and writes the project file at start and at
// shutdown. The program binds these to the project-file functions; tests may
// bind doubles. Unbound, nothing is read or written.
#include <QString>
#include <functional>

struct project_io_hooks {
    // True when the project was written to path.
    std::function<bool(const QString& path)> write;
    // Opens the project at path (messages are the reader's own).
    std::function<void(const QString& path)> open;
};

project_io_hooks& project_io();

// The shutdown name for a project that was never saved: the first
// "<folder>led_<n>.led" (n = 0, 1, ...) that does not exist. Counting goes on
// past 1000 so that no existing project is ever overwritten.
QString free_project_name(const QString& folder);
