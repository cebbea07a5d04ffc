#pragma once
// Runs an outside tool (Info-ZIP, Python) with bounded waits.
#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

struct ToolRun {
    bool started = false;
    int exitCode = -1;
    QByteArray out, err;
};

inline ToolRun runTool(const QString& program, const QStringList& args, const QString& workDir = QString()) {
    ToolRun r;
    QProcess p;
    if (!workDir.isEmpty()) p.setWorkingDirectory(workDir);
    p.start(program, args);
    if (!p.waitForStarted(10000)) return r;
    r.started = true;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(5000);
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// The tool's full path, or "" when it is not installed.
inline QString tool(const char* name) { return QStandardPaths::findExecutable(QString::fromLatin1(name)); }
