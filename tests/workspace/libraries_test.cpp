// The weather library binding, the host library calls and the page-fetch thread.
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

#include "fixture.h"
#include "platform/apppaths.h"
#include "platform/profile.h"
#include "test_support.h"
#include "workspace/Dll_interface.h"
#include "workspace/about.h"
#include "workspace/hostlink.h"
#include "workspace/httpget.h"
#include "workspace/mainform.h"
#include "workspace/window_table.h"

using testsupport::readFile;
using testsupport::writeFile;

TEST_F(WorkspaceTest, WeatherStandInListsPlacesAndWritesTheWeatherFile) {
    install_weather();
    ASSERT_TRUE(bind_weather_library(folder() + "Weather.dll"));
    EXPECT_TRUE(notifier_.messages.isEmpty());
    EXPECT_EQ(weather().W_Init(), 0);

    QStringList provinces, cities, counties;
    ASSERT_TRUE(weather_provinces(&provinces));
    EXPECT_TRUE(provinces.contains(QStringLiteral("北京")));
    ASSERT_TRUE(weather_cities(QStringLiteral("广东"), &cities));
    EXPECT_EQ(cities, (QStringList{QStringLiteral("广州"), QStringLiteral("深圳")}));
    ASSERT_TRUE(weather_counties(QStringLiteral("北京"), &counties));
    ASSERT_GE(counties.size(), 2);
    EXPECT_EQ(counties[0], QStringLiteral("北京"));  // the line the caller drops
    EXPECT_TRUE(counties.mid(1).contains(QStringLiteral("北京")));
    EXPECT_FALSE(weather_cities(QStringLiteral("火星"), &cities));

    // The raw call honours the capacity: a buffer too small is refused.
    char16_t small[4] = {};
    // The capacity is passed in char16_t units, here the array's full length of four, and a
    // nonzero return marks the refusal.
    EXPECT_NE(weather().W_GetProvince(small, 4), 0);

    // Fetching a listed place writes an ini file named after it under weather_tmp. Each of the
    // keys 0 to 127 in WeatherInfo must hold a value from 0 to 255. The read default of -1 makes a
    // missing key fail the lower bound.
    ASSERT_TRUE(weather_fetch(QStringLiteral("北京")));
    const QString file = folder() + QStringLiteral("weather_tmp/北京.ini");
    ASSERT_TRUE(QFileInfo::exists(file));
    plat::IniFile ini(file);
    for (int i = 0; i < 128; ++i) {
        const int v = ini.readInteger("WeatherInfo", QString::number(i), -1);
        EXPECT_GE(v, 0) << i;
        EXPECT_LT(v, 256) << i;
    }
    // Today's first weather name is a glyph line of the weather names.
    EXPECT_GE(ini.readInteger("WeatherInfo", "81", -1), 26);
    EXPECT_LE(ini.readInteger("WeatherInfo", "81", -1), 58);
    // Names outside the list never become file names.
    EXPECT_FALSE(weather_fetch(QStringLiteral("../evil")));
    EXPECT_FALSE(QFileInfo::exists(folder() + "evil.ini"));
}

// Three binding failures in turn: no file, a file that is not a library, and a library lacking a
// function. Only the last one shows a message, naming the missing function. After a failure the
// binding reports unbound, and a list lookup returns false even when given a null output list.
TEST_F(WorkspaceTest, WeatherBindingFailures) {
    EXPECT_FALSE(bind_weather_library(folder() + "Weather.dll"));  // missing: no message
    ASSERT_TRUE(writeFile(folder() + "Weather.dll", "not a library"));
    EXPECT_FALSE(bind_weather_library(folder() + "Weather.dll"));  // does not load: no message
    EXPECT_TRUE(notifier_.messages.isEmpty());
    EXPECT_FALSE(weather_bound());
    EXPECT_FALSE(weather_provinces(nullptr));
    EXPECT_FALSE(bind_weather_library(QStringLiteral(INCOMPLETE_WEATHER)));
    EXPECT_EQ(notifier_.messages, QStringList{"W_GetCityWeather API Error!"});
    EXPECT_FALSE(weather_bound());
}

namespace {
// Points DVK_EXEC_LOG at a log in the test folder and the configured host folder at LED_BIN_DIR.
// Each host library call then appears as one line in that log. calls() reads the log back as
// lines, skipping empty ones; a missing log reads as no calls.
struct host_fixture : WorkspaceTest {
    QString log;
    void SetUp() override {
        WorkspaceTest::SetUp();
        log = folder() + "dvk.log";
        qputenv("DVK_EXEC_LOG", QFile::encodeName(log));
        write_config("[setting]\r\nhost folder=" LED_BIN_DIR "\r\n");
    }
    // The variable is cleared before the base teardown so that later tests do not append to this
    // log.
    void TearDown() override {
        qunsetenv("DVK_EXEC_LOG");
        WorkspaceTest::TearDown();
    }
    QStringList calls() const { return QString::fromLatin1(readFile(log)).split('\n', Qt::SkipEmptyParts); }
};
}  // namespace

// With "0" as the first argument, start-up skips the prepare call and sends only the message. The
// main window's id is the handle.
TEST_F(host_fixture, ZeroFirstArgumentCallsOnlySendMessage) {
    EXPECT_EQ(host_library_path(), QStringLiteral(LED_BIN_DIR "/dvkExec.dll"));
    host_args() = parse_host_arguments({"0", "5", "x"});
    install_led_ctl();
    install_weather();
    start();
    const QString window = QString::number(quintptr(Form1->winId()));
    EXPECT_EQ(calls(), QStringList{"dvkSendMessage 0 " + window + " EMEX 0 0"});
    EXPECT_TRUE(notifier_.messages.isEmpty());
    stop();
}

// With 7 and 9 and window 1234, prepare gets the window, 0 and 7. The message then carries 7 first
// and the window second.
TEST_F(host_fixture, TwoNonzeroNumbersPrepareFirst) {
    announce_to_host(parse_host_arguments({"7", "9", "x", "more"}), 1234, 0);
    EXPECT_EQ(calls(), (QStringList{"dvkPrepare 1234 0 7", "dvkSendMessage 7 1234 EMEX 0 0"}));
}

// Two arguments leave the arguments marked absent, and announcing them creates no log, so no call
// reaches the library. Non-numeric text parses as 0: "seven" gives first 0, while "9" still gives
// second 9.
TEST_F(host_fixture, FewerThanThreeArgumentsNeverTouchTheLibrary) {
    const host_arguments two = parse_host_arguments({"7", "9"});
    EXPECT_FALSE(two.present);
    announce_to_host(two, 1234, 0);
    EXPECT_FALSE(QFileInfo::exists(log));
    const host_arguments words = parse_host_arguments({"seven", "9", "x"});
    EXPECT_TRUE(words.present);
    EXPECT_EQ(words.first, 0);
    EXPECT_EQ(words.second, 9);
}

// When the host library cannot load, each step that would use it reports on its own: both steps
// for first argument 7, only the send step for 0. Captions are empty strings.
TEST_F(host_fixture, MissingHostLibraryGivesItsMessages) {
    write_config("[setting]\r\nhost folder=/nonexistent-host-folder\r\n");
    EXPECT_EQ(host_library_path(), "/nonexistent-host-folder/dvkExec.dll");
    announce_to_host(parse_host_arguments({"7", "9", "x"}), 1, 0);
    EXPECT_EQ(notifier_.messages, (QStringList{"load asdfdsf false", "load sm false"}));
    EXPECT_EQ(notifier_.captions, (QStringList{"", ""}));
    notifier_.messages.clear();
    announce_to_host(parse_host_arguments({"0", "9", "x"}), 1, 0);
    EXPECT_EQ(notifier_.messages, QStringList{"load sm false"});
    // A library without the functions.
    QDir().mkpath(folder() + "other");
    // A copy of Weather.dll under the host library's name loads but lacks the host functions, so
    // the lookup messages appear instead of the load ones.
    ASSERT_TRUE(QFile::copy(LED_BIN_DIR "/Weather.dll", folder() + "other/dvkExec.dll"));
    write_config(("[setting]\r\nhost folder=" + folder() + "other\r\n").toUtf8());
    notifier_.messages.clear();
    announce_to_host(parse_host_arguments({"7", "9", "x"}), 1, 0);
    EXPECT_EQ(notifier_.messages, (QStringList{"GetProcAddress false", "SM false"}));
}

// For an empty, file, ftp or unparsable address, the thread ends within five seconds without
// requesting. Pending deleteLater calls are run before the next address.
TEST(PageFetch, EmptyOrNonWebAddressMakesNoRequestAndEnds) {
    for (const QUrl& address : {QUrl(), QUrl(QStringLiteral("file:///etc/hostname")),
                                QUrl(QStringLiteral("ftp://127.0.0.1/x")), QUrl(QStringLiteral("not a url"))}) {
        httpget* t = httpget::start_page_fetch(address, 30000);
        ASSERT_TRUE(t->wait(5000)) << address.toString().toStdString();
        EXPECT_FALSE(t->requested()) << address.toString().toStdString();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A local server answers once it has seen the blank line that ends the request headers. The loop
// pumps events for up to five seconds until then. After the reply the thread stays running.
// stop_running is given five seconds but must end it in under two.
TEST(PageFetch, FetchesOnceAndStopsPromptlyWhileResting) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    QByteArray request;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* s = server.nextPendingConnection();
        QObject::connect(s, &QTcpSocket::readyRead, [s, &request] {
            request += s->readAll();
            if (request.contains("\r\n\r\n")) {
                s->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
                s->disconnectFromHost();
            }
        });
    });
    // The query string must reach the server unchanged in the request line.
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/portal?tag=led").arg(server.serverPort()));
    httpget::start_page_fetch(url, 30000);
    QElapsedTimer clock;
    clock.start();
    while (!request.contains("\r\n\r\n") && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(request.startsWith("GET /portal?tag=led HTTP/1.1"));
    QThread::msleep(200);
    EXPECT_TRUE(httpget::running());  // resting now
    clock.restart();
    httpget::stop_running(5000);
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_FALSE(httpget::running());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Same path through the main window. The page address comes from config.cfg, and calling
// tmr_getTimer by hand starts the fetch. Closing the workspace must end the resting thread within
// three seconds.
TEST_F(WorkspaceTest, ClosingWhileThePageFetchRestsEndsIt) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    bool asked = false;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* s = server.nextPendingConnection();
        QObject::connect(s, &QTcpSocket::readyRead, [s, &asked] {
            s->readAll();
            asked = true;
            s->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            s->disconnectFromHost();
        });
    });
    write_config(
        QStringLiteral("[setting]\r\npage address=http://127.0.0.1:%1/p\r\n").arg(server.serverPort()).toUtf8());
    install_led_ctl();
    install_weather();
    start();
    Form1->tmr_getTimer();
    QElapsedTimer clock;
    clock.start();
    while (!asked && clock.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(asked);
    pump(100);
    EXPECT_TRUE(httpget::running());
    clock.restart();
    stop();
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_FALSE(httpget::running());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// tmr_get is a single-shot 10000 ms timer. Calling its slot directly starts the fetch and stops
// the timer. page_fetch_started is static, so it is read from the class, not the window.
TEST_F(WorkspaceTest, TimerStartsThePageFetchOncePerRun) {
    install_led_ctl();
    install_weather();
    register_workspace_windows();
    create_registered_windows();
    ASSERT_NE(Form1, nullptr);
    // No event has run since the main window was made, so the timer cannot
    // have fired however slow the machine: it runs, and nothing is fetched.
    EXPECT_TRUE(Form1->tmr_get->isActive());
    EXPECT_TRUE(Form1->tmr_get->isSingleShot());
    EXPECT_EQ(Form1->tmr_get->interval(), 10000);
    EXPECT_FALSE(TForm1::page_fetch_started());
    Form1->show();
    pump();
    Form1->tmr_getTimer();
    EXPECT_TRUE(TForm1::page_fetch_started());
    EXPECT_FALSE(Form1->tmr_get->isActive());
    stop();
}

TEST(AboutBox, VersionTextFromTheFile) {
    QTemporaryDir dir;
    // The record is FILEVERSION, byte 0x01, "=" and the version, ended by byte 0x02. It is 27
    // bytes in total, so starting 5 or 15 bytes before 65536 makes it cross that offset.
    const QByteArray record = QByteArray("FILEVERSION") + '\x01' + "=2.13.0.77" + '\x02' + "tail";
    // Where the record lies: at the start, around 64 KiB and megabytes in.
    for (int at : {0, 65536 - 5, 65536 - 15, 3 << 20}) {
        const QString path = dir.filePath(QStringLiteral("v%1.bin").arg(at));
        ASSERT_TRUE(writeFile(path, QByteArray(at, 'x') + record));
        EXPECT_EQ(get_file_version_text(path), "2.13.0.77") << at;
    }
    // Text without the record and a missing file both give empty text. The built editor binary
    // carries 1.0.0.1.
    const QString without = dir.filePath("b.bin");
    ASSERT_TRUE(writeFile(without, "no version here"));
    EXPECT_EQ(get_file_version_text(without), "");
    EXPECT_EQ(get_file_version_text(dir.filePath("missing")), "");
    EXPECT_EQ(get_file_version_text(LED_BIN_DIR "/led_editor"), "1.0.0.1");
}
