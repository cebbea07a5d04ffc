#pragma once
// What the tests of two copies on one project share: another program that
// holds the lock of a save of a file (platform/folder_lock.h) as a copy
// stopped within its save does, and a project whose program border meets its
// regions at the screen's edges.
#include <QByteArray>
#include <QProcess>
#include <QString>

#include <grp.h>
#include <unistd.h>

namespace testsupport {

// The lock taken at once by "atomic_save_child lock", held while this lives;
// as the user "nobody" with `ordinary_user` where the test may make it one
// (it runs as root), else as this user.
class other_copy_lock {
public:
    explicit other_copy_lock(const QString& file, bool ordinary_user = false) {
        if (ordinary_user && ::geteuid() == 0) child_.setChildProcessModifier(become_nobody);
        child_.start(QStringLiteral(LED_BIN_DIR "/atomic_save_child"), {QStringLiteral("lock"), file, QStringLiteral("-")});
        if (!child_.waitForStarted(30000)) return;
        while (!child_.canReadLine())
            if (!child_.waitForReadyRead(30000)) return;
        answer_ = child_.readLine().trimmed();
    }
    ~other_copy_lock() {
        child_.closeWriteChannel();
        if (!child_.waitForFinished(30000)) child_.kill();
        child_.waitForFinished(30000);
    }
    other_copy_lock(const other_copy_lock&) = delete;
    other_copy_lock& operator=(const other_copy_lock&) = delete;
    // "held", "busy" or the failure.
    QByteArray answer() const { return answer_; }
    bool held() const { return answer_ == "held"; }

    // For QProcess::setChildProcessModifier: only what is safe after a fork.
    static void become_nobody() {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(9);
    }

private:
    QProcess child_;
    QByteArray answer_;
};

// A 128 x 32 screen; the first program's border, three pixels wide, meets
// its two regions at the screen's edges (inside it they are 64 x 26 at 0
// and at 58), the second's a region the size of the screen (122 x 26).
inline QByteArray bordered_project() {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<Media Version="1.0.0">
	<Screen Screen_Name="S" Screen_Width="128" Screen_Height="32">
		<Program Program_Name="P1" Frame="1" Frame_Width="3" Frame_Mode="1" Frame_Style="4">
			<Panel Panel_Name="left" Panel_Left="0" Panel_Top="0" Panel_Width="64" Panel_Height="32" Panel_Type="67"><Attribute/></Panel>
			<Panel Panel_Name="right" Panel_Left="64" Panel_Top="0" Panel_Width="64" Panel_Height="32" Panel_Type="84"><Attribute/></Panel>
		</Program>
		<Program Program_Name="P2" Frame="1" Frame_Mode="1" Frame_Style="4">
			<Panel Panel_Name="whole" Panel_Left="0" Panel_Top="0" Panel_Width="128" Panel_Height="32" Panel_Type="67"><Attribute/></Panel>
		</Program>
	</Screen>
</Media>
)";
}

}  // namespace testsupport
