#pragma once
// Controller program files made for a test, and a link test whose operator
// answers the update question as told, whose pauses are short and recorded,
// and which waits for an update's or a download's end.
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
    QStringList warnings;               // asked with the warning icon, Cancel the default
    std::function<void()> while_asked;  // what happens while the operator reads the question
    bool confirm(const QString& text, const QString&) override {
        questions << text;
        if (while_asked) while_asked();
        return answer;
    }
    bool confirm_warning(const QString& text, const QString&) override {
        warnings << text;
        if (while_asked) while_asked();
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
        // A hundredth of the controller's pauses, told in the order kept.
        options.start_pause_ms = 5;
        options.block_pause_ms = 10;
        link->pause_taken = [this](int ms) { pauses << ms; };
    }
    void TearDown() override {
        QObject::disconnect(watch_);
        LinkTest::TearDown();
    }
    // Runs act on the controller's own thread once it has taken a frame
    // whose log line starts with `line`, before it answers: over a serial
    // link the sender waits for that answer before its next step.
    void when_controller_takes(const QString& line, std::function<void()> act) {
        QObject::disconnect(watch_);
        auto acted = std::make_shared<bool>(false);
        watch_ = QObject::connect(
            &host.fake(), &fake::FakeController::event_recorded, &host.fake(),
            [line, act, acted](const QString& got) {
                if (*acted || !got.startsWith(line)) return;
                *acted = true;
                act();
            },
            Qt::DirectConnection);
    }
    firmware::download_result update(firmware::update_kind kind, const QString& path, int expected_type) {
        return linktest::answer_of<firmware::download_result>([&](auto done) {
            firmware::program_update(
                *link, kind, path, expected_type, view, options,
                [done](firmware::download_result r, const firmware::program_description&) { done(r); });
        });
    }
    firmware::download_result download_font(firmware::font_kind kind, const QString& path) {
        return linktest::answer_of<firmware::download_result>(
            [&](auto done) { firmware::font_download(*link, kind, path, view, done); });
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
    QMetaObject::Connection watch_;
};

}  // namespace firmwaretest
