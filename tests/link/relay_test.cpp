// The relay-server login against the fake relay server on loopback, and the
// terminal database it records the login in.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "fake_relay.h"
#include "link/relay_login.h"
#include "link/terminal_db.h"
#include "link_fixture.h"
#include "terminal_db_fixture.h"
#include "test_support.h"

using linktest::run_sql;
using testsupport::hex;

namespace {

// Lines and colours are appended together, so colours[i] is the colour of lines[i].
struct recording_log : relay_log {
    QStringList lines;
    QList<plat::WinColor> colours;
    void add_manage_log(const QString& text, plat::WinColor colour) override {
        lines << text;
        colours << colour;
    }
};

class RelayLogin : public ::testing::Test {
protected:
    // Listening on port 0 lets the fake server take a free port. A returned 0 means it could not
    // listen, and the test stops there.
    void SetUp() override {
        port = server.listen(0);
        ASSERT_NE(port, 0);
        conn.server_ip = QStringLiteral("127.0.0.1");
        conn.port = port;
        conn.user_name = QStringLiteral("admin");
        conn.password = QStringLiteral("pw");
        conn.timing = linktest::test_timing();
    }
    QString db_path() const { return dir.filePath(QStringLiteral("dtu.db")); }
    // The login to its end.
    bool login(terminal_database* db) {
        // Turns the callback-style server_login into a plain result: the bool handed to done
        // becomes the return value.
        return linktest::answer_of<bool>([&](auto done) { conn.server_login(log, db, done); });
    }

    QTemporaryDir dir;
    fake::FakeRelayServer server;
    quint16 port = 0;
    relay_connection conn;
    recording_log log;
};

}  // namespace

// An empty script makes the fake accept the login. The expected request is a 12-byte header, 40
// zero bytes, and then two 64-byte fields for the user name and the password (10 + 54 and 4 + 60
// bytes), each padded with zeros.
TEST_F(RelayLogin, SendsTheHeaderAndRecordForAdmin) {
    server.set_script({});
    ASSERT_TRUE(login(nullptr));
    ASSERT_EQ(server.connections(), 1);
    const QByteArray expected = hex("01 00 00 00 00 00 00 00 00 00 00 00") + QByteArray(40, '\0') +
                                hex("61 00 64 00 6D 00 69 00 6E 00") + QByteArray(54, '\0') + hex("70 00 77 00") +
                                QByteArray(60, '\0');
    // Comparing hex strings makes a mismatch print as readable bytes.
    EXPECT_EQ(server.received().first().toHex(' '), expected.toHex(' '));
    EXPECT_EQ(log.lines.last(), QStringLiteral("登陆成功!"));
    // The connection stays up after logging in.
    EXPECT_EQ(conn.idtcpclnt1->state(), QAbstractSocket::ConnectedState);
    // No log line may contain the password text.
    for (const QString& line : log.lines) EXPECT_FALSE(line.contains(QStringLiteral("pw"))) << line.toStdString();
}

// The fake splits its reply over two segments, so the login must gather the whole reply before
// parsing. Status 2 logs the groups, programs and other text, then the wrong-credentials line in
// red. The first line is black.
TEST_F(RelayLogin, StatusSplitOverTwoSegments) {
    fake::relay_script script;
    script.status = 2;
    script.programs = QStringLiteral("节目A");
    script.groups = QStringLiteral("分组1");
    script.other = QStringLiteral("其它");
    script.segments = {2};
    server.set_script(script);
    EXPECT_FALSE(login(nullptr));
    EXPECT_EQ(log.lines, QStringList({"已连接至服务器 : 127.0.0.1", "登陆用户[ admin ]", "管理的终端分组[ 分组1 ]",
                                      "管理的节目位置[ 节目A ]", "其它信息[ 其它 ]", "用户名或密码错误!"}));
    EXPECT_EQ(log.colours.last(), plat::clRed);
    EXPECT_EQ(log.colours.first(), plat::clBlack);
}

TEST_F(RelayLogin, OtherStatuses) {
    // Status 0 is a timeout, 1 is success and 7 falls to the unknown text. Only status 1 makes the
    // login return true. The log is cleared on each round so last() belongs to that round.
    const std::pair<quint32, const char*> rows[] = {{0, "超时!"}, {1, "登陆成功!"}, {7, "未知!"}};
    for (const auto& [status, line] : rows) {
        fake::relay_script script;
        script.status = status;
        server.set_script(script);
        log.lines.clear();
        EXPECT_EQ(login(nullptr), status == 1);
        EXPECT_EQ(log.lines.last(), QString::fromUtf8(line));
    }
}

// A reply one byte short of full is not parsed: the login fails after the connected line and
// leaves last_reply empty.
TEST_F(RelayLogin, ReplyOneByteShortFailsWithoutALine) {
    fake::relay_script script;
    script.cut = 1;
    server.set_script(script);
    EXPECT_FALSE(login(nullptr));
    EXPECT_EQ(log.lines, QStringList{"已连接至服务器 : 127.0.0.1"});
    EXPECT_FALSE(conn.last_reply.has_value());
}

TEST_F(RelayLogin, NoReplyTimesOut) {
    fake::relay_script script;
    script.silent = true;
    server.set_script(script);
    // A 2 ms reply wait lets the silent server run into the timeout line quickly.
    conn.timing.relay_reply_wait_ms = 2;
    EXPECT_FALSE(login(nullptr));
    EXPECT_EQ(log.lines.last(), QStringLiteral("返回登陆状态超时!"));
}

TEST_F(RelayLogin, UnreachableServer) {
    // Listening and then closing yields a port with no listener, so the only line is the
    // no-response one.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    conn.port = probe.serverPort();
    probe.close();
    EXPECT_FALSE(login(nullptr));
    EXPECT_EQ(log.lines, QStringList{"远程主机无响应"});
}

// 31 characters fit in the name and in the password, and 32 do not. A too-long password fails the
// login before any connection, so the server counts none.
TEST_F(RelayLogin, LongNamesAreRefusedBeforeConnecting) {
    const QString fits(31, QLatin1Char('n'));
    EXPECT_TRUE(login_record(fits, fits).has_value());
    EXPECT_FALSE(login_record(fits + "n", QStringLiteral("pw")).has_value());
    EXPECT_FALSE(login_record(QStringLiteral("admin"), fits + "p").has_value());
    conn.password = fits + "p";
    EXPECT_FALSE(login(nullptr));
    EXPECT_EQ(server.connections(), 0);
}

TEST(RelayReply, TextsAreBoundedToTheirFields) {
    // Byte 0 is the status, 1. Every even offset from 8 gets a letter that advances every 512
    // bytes: offsets 8 to 519 give 'A', from 520 'B', and from 1032 'C'. The odd bytes stay 0, so
    // each field is 256 UTF-16 units with no terminator.
    QByteArray bytes(login_reply_size, '\0');
    bytes[0] = 1;
    // Every text field full, with no NUL anywhere.
    for (int i = 8; i < login_reply_size; i += 2) bytes[i] = char('A' + (i - 8) / 512);
    const auto reply = parse_login_reply(bytes);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 1u);
    // Each field stops at 256 characters instead of running into the next field.
    EXPECT_EQ(reply->programs, QString(256, QLatin1Char('A')));
    EXPECT_EQ(reply->groups, QString(256, QLatin1Char('B')));
    EXPECT_EQ(reply->other, QString(256, QLatin1Char('C')));
    // A buffer one byte short of login_reply_size is not parsed.
    EXPECT_FALSE(parse_login_reply(bytes.left(login_reply_size - 1)));
}

TEST_F(RelayLogin, RecordsTheServerAndUserAfterLoggingIn) {
    // The database must exist before it can be opened, because open does not create it.
    ASSERT_TRUE(terminal_database::create(db_path()));
    terminal_database db;
    ASSERT_TRUE(db.open(db_path()));
    // A quote in the address is stored as typed.
    conn.server_ip = QStringLiteral("127.0.0.1");
    conn.user_name = QStringLiteral("o'brien");
    // The first login only records the server and user, so the changed line does not appear. The
    // second login uses the same pair and stays quiet too.
    ASSERT_TRUE(login(&db));
    ASSERT_TRUE(db.local_info());
    EXPECT_EQ(db.local_info()->user_name, QStringLiteral("o'brien"));
    EXPECT_FALSE(log.lines.contains(QStringLiteral("服务器IP或用户名已变更,须重新初始化终端列表")));

    log.lines.clear();
    ASSERT_TRUE(login(&db));  // the same server and user
    EXPECT_FALSE(log.lines.contains(QStringLiteral("服务器IP或用户名已变更,须重新初始化终端列表")));

    // A different user name logs the reinitialise line and replaces the stored name.
    conn.user_name = QStringLiteral("admin");
    ASSERT_TRUE(login(&db));
    EXPECT_TRUE(log.lines.contains(QStringLiteral("服务器IP或用户名已变更,须重新初始化终端列表")));
    EXPECT_EQ(db.local_info()->user_name, QStringLiteral("admin"));
}

TEST(TerminalDatabase, BoundValuesAndOrder) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dtu.db"));
    terminal_database db;
    // Opening a missing file fails and does not create it. create refuses a path that already
    // exists.
    EXPECT_FALSE(db.open(path));  // missing: not created
    EXPECT_FALSE(QFileInfo::exists(path));
    ASSERT_TRUE(terminal_database::create(path));
    EXPECT_FALSE(terminal_database::create(path));
    ASSERT_TRUE(db.open(path));
    EXPECT_FALSE(db.local_info());
    // The quotes and SQL fragments are stored and read back exactly. The terminal table still
    // answers afterwards.
    const QString quoted = QStringLiteral("10.0.0.1' ); drop table terminal; --");
    ASSERT_TRUE(db.insert_local_info(quoted, QStringLiteral("a'b")));
    EXPECT_EQ(db.local_info()->server_ip, quoted);
    ASSERT_TRUE(db.update_local_info(QStringLiteral("x"), QStringLiteral("y'")));
    EXPECT_EQ(db.local_info()->user_name, QStringLiteral("y'"));
    EXPECT_TRUE(db.terminals().isEmpty());  // the table is still there

    // Two rows share owner o1 and one has o2. Sorting by owner and then by status descending puts
    // row 3 before row 2, and the o2 row last.
    ASSERT_TRUE(run_sql(path, "insert into terminal (id, Status, Alias, Owner) values "
                              "(1, '离线', 'c', 'o2'), (2, '在线', 'b', 'o1'), (3, '离线', 'a', 'o1')"));
    QStringList order;
    for (const terminal_row& r : db.terminals()) order << r.alias + r.id;
    // By owner, then by status descending.
    EXPECT_EQ(order, QStringList({"a3", "b2", "c1"}));
}

TEST(TerminalDatabase, NotADatabaseIsRefused) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dtu.db"));
    // A plain text file fails to open and leaves is_open false.
    ASSERT_TRUE(testsupport::writeFile(path, "not a database at all"));
    terminal_database db;
    EXPECT_FALSE(db.open(path));
    EXPECT_FALSE(db.is_open());
}

// Files that would make a read run for ever, or that are not what the
// program made, are refused when opened.
TEST(TerminalDatabase, OpensOnlyPlainTablesOfTheirShape) {
    // The valid local_info table is appended to most cases so that each case breaks only the shape
    // named in its label.
    const char* const local_info = "create table local_info (ID integer primary key, ServerIP text, UserName text);";
    const struct {
        const char* name;
        QByteArray sql;
    } cases[] = {
        {"local_info is a view",
         "create table terminal (id, Status, Alias, Owner, ComFile, IP, LoginTime, LogoutTime);"
         "create view local_info as with recursive c(x) as (select 1 union all select x + 1 from c) "
         "select x as ID, '' as ServerIP, '' as UserName from c;"},
        {"terminal is a virtual table",
         QByteArray("create virtual table terminal using fts5(id, Status, Alias, Owner, ComFile, IP, LoginTime, "
                    "LogoutTime);") +
             local_info},
        {"a computed column",
         QByteArray("create table terminal (id, Status, Alias, Owner as (Alias || 'x'), ComFile, IP, LoginTime, "
                    "LogoutTime);") +
             local_info},
        {"a column missing",
         QByteArray("create table terminal (id, Status, Alias, Owner, ComFile, IP, LoginTime);") + local_info},
        {"no local_info", "create table terminal (id, Status, Alias, Owner, ComFile, IP, LoginTime, LogoutTime);"},
    };
    QTemporaryDir dir;
    // Each case gets its own file named after it. Every case must fail to open, leave the database
    // closed and set an error text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".db"));
        ASSERT_TRUE(run_sql(path, c.sql.constData()));
        terminal_database db;
        EXPECT_FALSE(db.open(path));
        EXPECT_FALSE(db.is_open());
        EXPECT_FALSE(db.error().isEmpty());
    }
    // The file that stopped the program from starting: terminal is a view
    // without end.
    terminal_database db;
    // After a refused open, terminals() returns an empty list instead of reading the file.
    EXPECT_FALSE(db.open(testsupport::fixture(QStringLiteral("bad-inputs/dtu-terminal-view-never-ends.db"))));
    EXPECT_TRUE(db.terminals().isEmpty());
}

// A file whose triggers would run for ever is read and written at once:
// triggers are off. A call that runs out of time closes the file. The
// legitimate calls get a limit no loaded machine reaches; the one that must
// run out gets none at all.
TEST(TerminalDatabase, CallThatRunsOutOfTimeClosesTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dtu.db"));
    ASSERT_TRUE(terminal_database::create(path));
    // 3000 terminals spread over owners o0 to o6. The trigger on local_info updates would never
    // end if it fired.
    ASSERT_TRUE(run_sql(path, "insert into local_info values (1, 'server', 'user');"
                              "with recursive c(x) as (select 1 union all select x + 1 from c where x < 3000) "
                              "insert into terminal (id, Alias, Owner) select x, 'a' || x, 'o' || (x % 7) from c;"
                              "create table numbers (x);"
                              "create trigger endless after update on local_info begin "
                              "insert into numbers with recursive c(x) as (select 1 union all select x + 1 from c) "
                              "select x from c; end;"));

    terminal_database db;
    // With a one-minute limit, the update succeeds and reads back, which shows the trigger did not
    // run.
    db.set_time_limit(std::chrono::minutes(1));
    ASSERT_TRUE(db.open(path)) << db.error().toStdString();
    EXPECT_EQ(db.terminals().size(), 3000);
    EXPECT_TRUE(db.update_local_info(QStringLiteral("other"), QStringLiteral("user")));
    ASSERT_TRUE(db.local_info());
    EXPECT_EQ(db.local_info()->server_ip, QStringLiteral("other"));

    // A zero limit makes the next read run out of time. It returns nothing, closes the file and
    // sets an error text, and later calls such as local_info find it closed.
    db.set_time_limit(std::chrono::milliseconds(0));
    EXPECT_TRUE(db.terminals().isEmpty());
    EXPECT_FALSE(db.is_open());
    EXPECT_TRUE(db.error().contains(QStringLiteral("ran longer"))) << db.error().toStdString();
    EXPECT_FALSE(db.local_info());
}

// One long text is read in a single step, which the time limit cannot stop:
// the length limit refuses it before it is read.
TEST(TerminalDatabase, ATextPastTheLengthLimitClosesTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dtu.db"));
    ASSERT_TRUE(terminal_database::create(path));
    // Row 1's alias and the server address are 4000 characters. Row 2's owner is 5000.
    ASSERT_TRUE(run_sql(path, "insert into terminal (id, Alias, Owner) values "
                              "(1, printf('%.*c', 4000, 'a'), 'o1'), (2, 'b', printf('%.*c', 5000, 'o'));"
                              "insert into local_info values (1, printf('%.*c', 4000, 's'), 'user');"));
    terminal_database db;
    db.set_time_limit(std::chrono::minutes(1));
    // A 4000-byte limit admits texts of exactly 4000, so local_info reads. The 5000-character
    // owner makes terminals() fail and closes the file.
    db.set_length_limit(4000);
    ASSERT_TRUE(db.open(path)) << db.error().toStdString();
    ASSERT_TRUE(db.local_info());
    EXPECT_EQ(db.local_info()->server_ip, QString(4000, QLatin1Char('s')));  // up to the limit
    EXPECT_TRUE(db.terminals().isEmpty());
    EXPECT_FALSE(db.is_open());
    EXPECT_TRUE(db.error().contains(QStringLiteral("longer than 4000 bytes"))) << db.error().toStdString();

    // Raising the limit to 20000 and reopening lets both terminal rows be read.
    db.set_length_limit(20000);
    ASSERT_TRUE(db.open(path));
    EXPECT_EQ(db.terminals().size(), 2);
}
