/*
 * Starts the preview player as a child QProcess and remembers the one started last, with its
 * process id, so that it can later be asked to quit with terminate(). Each started QProcess is a
 * child of this object. When it finishes, it clears current_ if it is still the current one and
 * deletes itself later. The destructor terminates every child still running, then waits for them
 * against one shared deadline.
 */
#include "player_process.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>

#include "platform/apppaths.h"

namespace {
constexpr int kStartWaitMs = 5000;
constexpr int kQuitGraceMs = 1000;
}  // namespace

preview_player::preview_player(QObject* parent) : QObject(parent) {}

preview_player::~preview_player() {
    // Players asked to quit earlier are children too; each one still running
    // gets the same short grace, then QProcess ends it.
    const QList<QProcess*> players = findChildren<QProcess*>();
    for (QProcess* p : players)
        if (p->state() == QProcess::Running) p->terminate();
    // All players share one deadline: with three still running they get 1000 ms between them, not
    // 1000 ms each. qMax keeps each later wait at 1 ms at least once the deadline has passed.
    QDeadlineTimer deadline(kQuitGraceMs);
    for (QProcess* p : players)
        if (p->state() != QProcess::NotRunning) p->waitForFinished(int(qMax<qint64>(1, deadline.remainingTime())));
}

QString preview_player::program_path() { return plat::programFile(QStringLiteral("player")); }

QStringList preview_player::arguments(const QString& play_file, int rotation) {
    return {play_file, QStringLiteral("StayOnTop"), QString::number(rotation)};
}

bool preview_player::start(const QString& play_file, int rotation) {
    const QString program = program_path();
    if (!QFileInfo(program).isExecutable()) return false;
    auto* p = new QProcess(this);
    p->setProgram(program);
    p->setArguments(arguments(play_file, rotation));
    p->setWorkingDirectory(plat::programFolder());
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    p->setStandardInputFile(QProcess::nullDevice());
    p->start();
    // On a failed start current_ and pid_ keep their old values, so ask_to_quit still reaches the
    // player started before.
    if (!p->waitForStarted(kStartWaitMs)) {
        delete p;
        return false;
    }
    // A player that has ended is of no more use; its record goes with it.
    connect(p, &QProcess::finished, p, [this, p] {
        if (current_ == p) current_ = nullptr;
        p->deleteLater();
    });
    current_ = p;
    pid_ = p->processId();
    return true;
}

bool preview_player::running() const { return current_ && current_->state() == QProcess::Running; }

bool preview_player::ask_to_quit() {
    if (!running()) return false;
    current_->terminate();
    return true;
}
