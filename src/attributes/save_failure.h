#pragma once
// Saves the operator did not ask for (the editors save on every edit, on
// leaving, before commands) that fail: each one is logged in red, and the
// operator is shown the first in a message box naming the file and the
// reason; the next failures of the same file are not shown again until a
// save of it has succeeded, so that typing on is not stopped at every key.
#include <QString>

class save_failure_notice {
public:
    // `text` names the file and the reason.
    void failed(const QString& path, const QString& text);
    void saved(const QString& path);

private:
    QString shown_;  // the file whose failure the operator has seen
};
