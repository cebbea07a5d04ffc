#pragma once
// Controller program files made for a test, and a link test whose operator
// answers the update question as told and whose pauses are only recorded.
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "link/firmware_download.h"
#include "link_fixture.h"
#include "test_support.h"

namespace firmwaretest {

// Header fields at their offsets (type code 20, name 21, version 32, date
// 48), every other header byte random (the key tables among them), the body
// random too, and byte 9 set so that the whole file XORs to 0.
// The file with byte 9 set to the XOR of every other byte.
inline QByteArray xor_checked(QByteArray f) {
    std::uint8_t x = 0;
    for (int i = 0; i < f.size(); ++i)
        if (i != 9) x ^= std::uint8_t(f[i]);
    f[9] = char(x);
    return f;
}

inline QByteArray program_file(int type_code, int body_size, quint32 seed = 7) {
    QByteArray f(2048 + body_size, '\0');
    QRandomGenerator gen(seed);
    for (char& c : f) c = char(gen.bounded(256));
    f.replace(0, 20, QByteArray(20, '\0'));
    f[20] = char(type_code);
    f.replace(21, 59, QByteArray(59, '\0'));
    f.replace(21, 5, "KT-R5");
    f.replace(32, 5, "V1.02");
    f.replace(48, 16, "2024-05-06 10:00");
    return xor_checked(f);
}

// A file of the size (40 GiB unless told) that takes no room on the disk:
// zeros made by ftruncate. Reading it whole would exhaust the memory.
inline QString sparse_file(const QString& path, qint64 size = qint64(40) << 30) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.resize(size)) << path.toStdString();
    return path;
}

class answering_notifier : public linktest::RecordingNotifier {
public:
    bool answer = true;
    QStringList questions;
    QStringList warnings;  // asked with the warning icon, Cancel the default
    bool confirm(const QString& text, const QString&) override {
        questions << text;
        return answer;
    }
    bool confirm_warning(const QString& text, const QString&) override {
        warnings << text;
        return answer;
    }
};

class recording_progress : public firmware::download_view {
public:
    int maximum = -1;
    QList<int> positions;
    std::function<void(int)> on_position;
    void set_progress_maximum(int m) override { maximum = m; }
    void set_progress(int p) override {
        positions << p;
        if (on_position) on_position(p);
    }
};

class FirmwareTest : public linktest::LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        services().notifier = &asker;
        ASSERT_TRUE(dir.isValid());
        options.pause = [this](int ms) { pauses << ms; };
    }
    QString file(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(testsupport::writeFile(path, bytes));
        return path;
    }

    answering_notifier asker;
    QTemporaryDir dir;
    firmware::download_options options;
    QList<int> pauses;
    recording_progress view;
};

}  // namespace firmwaretest
