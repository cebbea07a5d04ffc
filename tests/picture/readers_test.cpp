// The picture reader children: one serves reads in turn, synchronous and
// asynchronous, files and documents' pictures; one that failed in any way,
// or grew, serves no other; idle ones end; a read off the window's thread has a child
// of its own; a child ends when its input closes and refuses a request
// beyond its limits.
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <csignal>
#include <unistd.h>

#include "hostile_pictures.h"
#include "platform/picture/picture_reader.h"
#include "platform/picture/picture_reply.h"
#include "test_support.h"

namespace {

// The processes `parent` started that are still there, by program name
// (empty: all).
QSet<qint64> childrenOf(qint64 parent, const QByteArray& name) {
    QSet<qint64> out;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray line = stat.readAll();
        const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
        if (open < 0 || close < open) continue;
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');  // state, parent, ...
        if (rest.size() < 2 || rest[1].toLongLong() != parent || rest[0] == "Z") continue;
        if (name.isEmpty() || line.mid(open + 1, close - open - 1) == name) out.insert(entry.toLongLong());
    }
    return out;
}

QSet<qint64> children(const QByteArray& name = "picture_reader") { return childrenOf(getpid(), name); }

QString stillPicture(const QTemporaryDir& dir) {
    QImage still(8, 4, QImage::Format_RGB32);
    still.fill(Qt::green);
    const QString png = dir.filePath("still.png");
    return still.save(png) ? png : QString();
}

plat::picture_request requestFor(const QString& path) {
    plat::picture_request r;
    r.path = path;
    r.shown = QSize(4, 2);
    r.wall_ms = 60000;
    return r;
}

bool readsGreen(const QString& path) {
    QImage frame;
    const plat::picture_result r = plat::read_picture(requestFor(path), &frame);
    return r.ok() && frame.size() == QSize(4, 2) && frame.pixel(3, 1) == qRgb(0, 255, 0);
}

}  // namespace

TEST(PictureReaders, OneChildServesReadsInTurnAndEndsWhenIdle) {
    QTemporaryDir dir;
    const QString png = stillPicture(dir);
    plat::end_idle_picture_readers();
    ASSERT_TRUE(children().isEmpty());

    ASSERT_TRUE(readsGreen(png));
    const QSet<qint64> first = children();
    ASSERT_EQ(first.size(), 1);
    ASSERT_TRUE(readsGreen(png));
    // A document's picture, then an asynchronous read: the same child.
    QByteArray encoded;
    QBuffer buf(&encoded);
    buf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(QImage(png).save(&buf, "PNG"));
    plat::picture_request doc;
    doc.bytes = encoded;
    QImage frame;
    ASSERT_TRUE(plat::read_picture(doc, &frame).ok());
    EXPECT_EQ(frame.size(), QSize(8, 4));
    plat::PictureJob job(requestFor(png));
    bool finished = false;
    QObject::connect(&job, &plat::PictureJob::finished, [&] { finished = true; });
    job.start();
    ASSERT_TRUE(testsupport::waitUntil([&] { return finished; }));
    ASSERT_TRUE(job.result().ok()) << job.result().detail.toStdString();
    EXPECT_EQ(children(), first);

    // Idle past the limit, it ends.
    plat::set_picture_idle_limit(50);
    ASSERT_TRUE(readsGreen(png));
    EXPECT_TRUE(testsupport::waitUntil([] { return children().isEmpty(); }));
    plat::set_picture_idle_limit(0);
}

// The next read after one that failed has a child of its own. The child
// that runs out of memory was given 64 MB for a genuine picture of 4096 x
// 4096 (64 MB decoded).
TEST(PictureReaders, AChildThatFailedServesNoOtherRead) {
    QTemporaryDir dir;
    const QString png = stillPicture(dir);
    const QString memory = dir.filePath("large.png");
    const QString runaway = dir.filePath("runaway.jpg");
    QImage large(4096, 4096, QImage::Format_RGB32);
    large.fill(Qt::darkCyan);
    ASSERT_TRUE(large.save(memory));
    ASSERT_TRUE(testsupport::writeFile(runaway, hostile::jpegRefinementRunaway()));
    const struct {
        const char* name;
        QString path;
        int wall_ms;
        bool stop;
        plat::picture_status status;
    } cases[] = {
        {"out of memory", memory, 60000, false, plat::picture_status::out_of_memory},
        {"past the wall limit", runaway, 300, false, plat::picture_status::out_of_time},
        {"stopped", runaway, 60000, true, plat::picture_status::stopped},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plat::end_idle_picture_readers();
        if (c.status == plat::picture_status::out_of_memory) qputenv("LED_PICTURE_MEMORY_MB", "64");
        ASSERT_TRUE(readsGreen(png));
        qunsetenv("LED_PICTURE_MEMORY_MB");
        const QSet<qint64> before = children();
        ASSERT_EQ(before.size(), 1);
        plat::picture_request r = requestFor(c.path);
        r.wall_ms = c.wall_ms;
        QImage frame;
        EXPECT_EQ(plat::read_picture(r, &frame, [&] { return !c.stop; }).status, c.status);
        EXPECT_TRUE(children().isEmpty());
        ASSERT_TRUE(readsGreen(png));
        EXPECT_FALSE(children().intersects(before));
    }
}

// A child whose address space has grown well past its size at start (here a
// GIF of 4096 x 4096 kept for the next frame, 64 MB) reads no other picture;
// one that read a small picture does.
TEST(PictureReaders, AChildThatGrewServesNoOtherRead) {
    QTemporaryDir dir;
    const QString png = stillPicture(dir);
    const QString gif = dir.filePath("large.gif");
    ASSERT_TRUE(testsupport::writeFile(gif, hostile::gifLzwBomb(4096)));
    plat::end_idle_picture_readers();
    plat::set_picture_reuse_growth(32 << 10);
    ASSERT_TRUE(readsGreen(png));
    const QSet<qint64> before = children();
    ASSERT_EQ(before.size(), 1);
    plat::picture_request r = requestFor(gif);
    QImage frame;
    EXPECT_TRUE(plat::read_picture(r, &frame).ok());
    EXPECT_TRUE(children().isEmpty());
    ASSERT_TRUE(readsGreen(png));
    EXPECT_FALSE(children().intersects(before));
    plat::set_picture_reuse_growth(0);
}

// A reader that writes more than the reply it was asked for can hold is
// ended at once.
TEST(PictureReaders, AnAnswerBeyondTheRequestEndsTheChild) {
    QTemporaryDir dir;
    const QString png = stillPicture(dir);
    plat::end_idle_picture_readers();
    // A hello, then a frame of 100000 x 1 for the 4 x 2 asked, and no end.
    const QString fake = testsupport::writeScript(
        dir.filePath("big"), "printf 'H\\002\\000\\000\\000\\001\\000\\000\\000F\\000\\000\\000\\000\\001\\000\\000\\000"
                             "\\240\\206\\001\\000\\001\\000\\000\\000'\nexec sleep 60");
    qputenv("LED_PICTURE_READER", fake.toLocal8Bit());
    QImage frame;
    const plat::picture_result r = plat::read_picture(requestFor(png), &frame);
    qunsetenv("LED_PICTURE_READER");
    EXPECT_EQ(r.status, plat::picture_status::failed);
    EXPECT_EQ(r.detail, QStringLiteral("an answer that does not fit"));
    EXPECT_TRUE(children(QByteArray()).isEmpty());
}

// A reader that does not start fails the read, waited for or not.
TEST(PictureReaders, AReaderThatDoesNotStartFailsTheRead) {
    QTemporaryDir dir;
    const QString png = stillPicture(dir);
    qputenv("LED_PICTURE_READER", dir.filePath("missing").toLocal8Bit());
    QImage frame;
    const plat::picture_result r = plat::read_picture(requestFor(png), &frame);
    plat::PictureJob job(requestFor(png));
    bool finished = false;
    QObject::connect(&job, &plat::PictureJob::finished, [&] { finished = true; });
    job.start();
    qunsetenv("LED_PICTURE_READER");
    EXPECT_EQ(r.status, plat::picture_status::reader_missing);
    EXPECT_TRUE(r.detail.contains(QLatin1String("does not start"))) << r.detail.toStdString();
    // The reader is named, not the picture blamed.
    EXPECT_EQ(plat::picture_reason(r), QStringLiteral("the picture reader %1 cannot be started").arg(dir.filePath("missing")));
    EXPECT_FALSE(finished);  // never inside start()
    ASSERT_TRUE(testsupport::waitUntil([&] { return finished; }));
    EXPECT_EQ(job.result().status, plat::picture_status::reader_missing);
    EXPECT_TRUE(job.frames().empty());
}

// Off the window's thread a read starts a child of its own, which ends with
// the read; the window's idle child is not touched.
TEST(PictureReaders, AReadOffTheWindowsThreadHasAChildOfItsOwn) {
    QTemporaryDir dir;
    const QString png = stillPicture(dir);
    const QString runaway = dir.filePath("runaway.jpg");
    ASSERT_TRUE(testsupport::writeFile(runaway, hostile::jpegRefinementRunaway()));
    plat::end_idle_picture_readers();
    ASSERT_TRUE(readsGreen(png));
    const QSet<qint64> idle = children();
    ASSERT_EQ(idle.size(), 1);
    plat::picture_status stopped = plat::picture_status::ok;
    bool read = false;
    QSet<qint64> during;
    QThread* thread = QThread::create([&] {
        QImage frame;
        stopped = plat::read_picture(requestFor(runaway), &frame, [&] {
            during = children();
            return false;
        }).status;
        read = readsGreen(png);
    });
    thread->start();
    ASSERT_TRUE(thread->wait(60000));
    delete thread;
    EXPECT_EQ(stopped, plat::picture_status::stopped);
    EXPECT_TRUE(read);
    EXPECT_EQ(during.size(), 2);
    EXPECT_TRUE(during.contains(idle));
    EXPECT_EQ(children(), idle);
}

// A child on its own: it says hello, refuses a request beyond its limits
// without reading on, and ends when its input closes.
TEST(PictureReaders, TheReaderEndsWhenItsInputClosesAndRefusesARequestBeyondItsLimits) {
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("picture_reader"));
    for (const bool beyond : {false, true}) {
        SCOPED_TRACE(beyond ? "beyond" : "closed");
        QProcess child;
        child.start(program, QStringList());
        ASSERT_TRUE(child.waitForStarted(60000));
        ASSERT_TRUE(testsupport::waitUntil([&] {
            child.waitForReadyRead(100);
            return child.bytesAvailable() >= 9;
        }));
        EXPECT_EQ(child.read(5), testsupport::hex("48 03000000"));
        if (beyond) {
            // A path said to be 65537 bytes long.
            child.write(testsupport::hex("51 01000000 00000000 00000000 01000000 01000000 01000000 01000000"
                                         " D0070000 01000100 00000000"));
        } else {
            child.closeWriteChannel();
        }
        ASSERT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), beyond ? 2 : 0);
        EXPECT_EQ(child.readAllStandardOutput().size(), 4);  // the rest of the hello, nothing more
    }
}

namespace {

// The state letter of a process, or 0 when it is gone.
char stateOf(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return 0;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && close + 2 < line.size() ? line[close + 2] : 0;
}

// Bytes as printf's octal escapes.
QByteArray printfBytes(const QByteArray& bytes) {
    QByteArray out;
    for (const char c : bytes) out += "\\" + QByteArray::number(uchar(c), 8).rightJustified(3, '0');
    return out;
}

}  // namespace

// The program killed while its reader hangs (the reader stopped, or one that
// never answers): nothing of the read is left.
TEST(PictureReaders, AReaderEndsWithTheProgramKilledDuringItsRead) {
    QTemporaryDir dir;
    const QString png = stillPicture(dir);
    const struct {
        const char* name;
        const char* reader;  // a script's body; null: the real reader, stopped
    } cases[] = {{"picture_reader", nullptr}, {"never-answers", "exec sleep 600"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess helper;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (c.reader) env.insert("LED_PICTURE_READER", testsupport::writeScript(dir.filePath(c.name), c.reader));
        helper.setProcessEnvironment(env);
        helper.start(QStringLiteral(LED_READ_HELPER), {png, c.reader ? "go" : "stop"});
        ASSERT_TRUE(helper.waitForStarted(60000));
        ASSERT_TRUE(testsupport::waitUntil([&] {
            helper.waitForReadyRead(100);
            return helper.canReadLine();
        }));
        EXPECT_EQ(helper.readLine(), "reading\n");
        const QSet<qint64> readers = childrenOf(helper.processId(), c.reader ? "sleep" : "picture_reader");
        ASSERT_EQ(readers.size(), 1);
        const qint64 reader = *readers.begin();
        ::kill(pid_t(helper.processId()), SIGKILL);
        ASSERT_TRUE(helper.waitForFinished(60000));
        // Gone, or ended and waiting for whoever inherited it to reap it.
        EXPECT_TRUE(testsupport::waitUntil([&] {
            const char state = stateOf(reader);
            return state == 0 || state == 'Z';
        }));
    }
}

// A reader that makes no progress (here stopped) is ended long before its
// wall limit, and told as the reader's failure.
TEST(PictureReaders, AReaderThatMakesNoProgressIsEndedLongBeforeTheWallLimit) {
    QTemporaryDir dir;
    const QString png = stillPicture(dir);
    plat::end_idle_picture_readers();
    plat::picture_request r = requestFor(png);
    r.wall_ms = 600000;
    plat::picture_read read(r);
    const QSet<qint64> reader = children();
    ASSERT_EQ(reader.size(), 1);
    ::kill(pid_t(*reader.begin()), SIGSTOP);
    QImage frame;
    int index = 0;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(read.next(&frame, &index));
    EXPECT_EQ(read.result().status, plat::picture_status::stalled);
    EXPECT_LT(clock.elapsed(), r.wall_ms);
    EXPECT_TRUE(plat::picture_reason(read.result()).contains(QLatin1String("picture reader")));
    EXPECT_TRUE(testsupport::waitUntil([] { return children().isEmpty(); }));
}

// The window's thread held by its own work for longer than the wall and the
// stall limits while an asynchronous read waits for it to take its frames:
// that time is the program's, and the picture is read.
TEST(PictureReaders, TimeTheWindowSpendsElsewhereIsNotTheReaders) {
    QTemporaryDir dir;
    QImage large(1024, 1024, QImage::Format_RGB32);  // 4 MB a frame: more than a pipe holds
    large.fill(Qt::green);
    const QString png = dir.filePath("large.png");
    ASSERT_TRUE(large.save(png));
    plat::picture_request r = requestFor(png);
    r.shown = QSize(1024, 1024);
    r.wall_ms = 2500;
    plat::PictureJob job(r);
    bool finished = false;
    QObject::connect(&job, &plat::PictureJob::finished, [&] { finished = true; });
    job.start();
    for (int i = 0; i < 2; ++i) {
        QThread::msleep(2 * plat::kPictureStallMs);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return finished; }));
    EXPECT_TRUE(job.result().ok()) << plat::picture_reason(job.result()).toStdString();
    ASSERT_EQ(job.frames().size(), 1u);
    EXPECT_EQ(job.frames()[0].pixel(1023, 1023), qRgb(0, 255, 0));
}

// A byte after the end record, with it or after it: the read stands, and the
// child serves no other.
TEST(PictureReaders, AChildThatWritesPastItsAnswerServesNoOtherRead) {
    QTemporaryDir dir;
    const QString png = stillPicture(dir);
    QImage frame(4, 2, QImage::Format_ARGB32);
    frame.fill(0xFF00FF00u);
    const QByteArray reply = plat::encodeHello(1000) + plat::encodeFrameRecord(0, 1, frame) +
                             plat::encodeEndRecord(1, plat::reply_status::ok, 1, QSize(4, 2), QString());
    const QString go = dir.filePath("go"), done = dir.filePath("done");
    for (const bool later : {false, true}) {
        SCOPED_TRACE(later ? "in a later write" : "with the end");
        const QByteArray body = later ? "printf '" + printfBytes(reply) + "'\nwhile [ ! -e " + go.toLocal8Bit() +
                                            " ]; do sleep 0.05; done\nprintf x\ntouch " + done.toLocal8Bit() +
                                            "\nexec sleep 60"
                                      : "printf '" + printfBytes(reply + "x") + "'\nexec sleep 60";
        qputenv("LED_PICTURE_READER", testsupport::writeScript(dir.filePath("talks-on"), body).toLocal8Bit());
        plat::end_idle_picture_readers();
        QImage got;
        EXPECT_TRUE(plat::read_picture(requestFor(png), &got).ok());
        EXPECT_EQ(got, frame);
        const QSet<qint64> first = children("talks-on");
        if (!later) {
            EXPECT_TRUE(first.isEmpty());  // ended at once
        } else {
            ASSERT_EQ(first.size(), 1);  // kept: nothing came past its answer yet
            ASSERT_TRUE(testsupport::writeFile(go, ""));
            ASSERT_TRUE(testsupport::waitUntil([&] { return QFile::exists(done); }));
        }
        const plat::picture_result again = plat::read_picture(requestFor(png), &got);
        EXPECT_TRUE(again.ok()) << again.detail.toStdString();
        EXPECT_FALSE(children("talks-on").intersects(first));
        qunsetenv("LED_PICTURE_READER");
        plat::end_idle_picture_readers();
    }
}
