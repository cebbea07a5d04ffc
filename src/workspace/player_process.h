#pragma once
// The preview player, an outside program next to ours ("player"; the Windows
// build names it "player.exe"), started on one play file with the word
// "StayOnTop" and a rotation number, as an argument list without a shell and
// from the program's own folder.
//
// Asking it to quit is SIGTERM, which the player takes as a clean quit. Only a
// process this object started and has not yet seen end is ever signalled: an
// ended child is reaped by its QProcess, so its id cannot be someone else's.
// Nothing waits for a player to end; one still running when this object goes
// is asked to quit and given a short while before it is ended.
#include <QObject>
#include <QString>
#include <QStringList>

class QProcess;

class preview_player : public QObject {
    Q_OBJECT
public:
    explicit preview_player(QObject* parent = nullptr);
    ~preview_player() override;

    // Where the player is looked for: the program folder + "player".
    static QString program_path();
    // The player's arguments: the play file, "StayOnTop", the rotation (0..3).
    static QStringList arguments(const QString& play_file, int rotation);

    // Starts the player; true when it runs. A failed start changes nothing
    // (the player started before stays the one that Stop asks).
    bool start(const QString& play_file, int rotation);
    // Asks the player last started to quit when it still runs; true when asked.
    bool ask_to_quit();
    bool running() const;
    // The process id of the player last started, 0 before the first.
    qint64 process_id() const { return pid_; }

private:
    QProcess* current_ = nullptr;
    qint64 pid_ = 0;
};
