// The terminal database's defences as a differently built SQLite could
// leave them: a call that fails, or one that answers OK and changes nothing.
// Either refuses the file before any of it is read.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "link/terminal_db.h"
#include "terminal_db_fixture.h"
#include "test_support.h"

using linktest::run_sql;

namespace {

// The library's own calls but for one flag, which fails or is ignored.
sqlite_defence_calls flag_down(int broken, bool fails) {
    sqlite_defence_calls calls = sqlite_defences();
    calls.flag = [own = calls.flag, broken, fails](sqlite3* db, int option, int value, int* in_force) {
        if (option != broken || value < 0) return own(db, option, value, in_force);
        return fails ? SQLITE_ERROR : own(db, option, -1, in_force);
    };
    return calls;
}

}  // namespace

TEST(TerminalDatabase, ADefenceThatIsNotUpRefusesTheFileUnread) {
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.db"));
    ASSERT_TRUE(terminal_database::create(plain));
    ASSERT_TRUE(run_sql(plain, "insert into terminal (id, Alias, Owner) values (1, 'a', 'o');"
                               "insert into local_info values (1, 'server', 'user');"));
    // Read only through a virtual table module, which dropping them refuses.
    const QString virtual_table = dir.filePath(QStringLiteral("fts.db"));
    ASSERT_TRUE(run_sql(virtual_table,
                        "create virtual table terminal using fts5(id, Status, Alias, Owner, ComFile, IP, LoginTime, "
                        "LogoutTime);"
                        "create table local_info (ID integer primary key, ServerIP text, UserName text);"));
    // Any read of it fails: a refusal that names a defence came first.
    const QString not_a_database = dir.filePath(QStringLiteral("text.db"));
    ASSERT_TRUE(testsupport::writeFile(not_a_database, "not a database at all"));
    const QString view = testsupport::fixture(QStringLiteral("bad-inputs/dtu-terminal-view-never-ends.db"));

    sqlite_defence_calls modules_stay = sqlite_defences();
    modules_stay.drop_modules = [](sqlite3*) { return SQLITE_OK; };
    sqlite_defence_calls modules_fail = sqlite_defences();
    modules_fail.drop_modules = [](sqlite3*) { return SQLITE_MISUSE; };
    sqlite_defence_calls limit_ignored = sqlite_defences();
    limit_ignored.limit = [own = limit_ignored.limit](sqlite3* db, int id, int value) {
        return own(db, id, id == SQLITE_LIMIT_LENGTH ? -1 : value);
    };

    const struct row {
        const char* what;
        QString file;
        sqlite_defence_calls calls;
        const char* says;
    } rows[] = {
        {"defensive mode fails", plain, flag_down(SQLITE_DBCONFIG_DEFENSIVE, true),
         "its defence defensive mode cannot be set"},
        {"defensive mode ignored", not_a_database, flag_down(SQLITE_DBCONFIG_DEFENSIVE, false),
         "its defence defensive mode reads back off"},
        {"trusted schema stays", plain, flag_down(SQLITE_DBCONFIG_TRUSTED_SCHEMA, false),
         "its defence the untrusted schema reads back off"},
        {"triggers fail", plain, flag_down(SQLITE_DBCONFIG_ENABLE_TRIGGER, true),
         "its defence no triggers cannot be set"},
        {"views stay", view, flag_down(SQLITE_DBCONFIG_ENABLE_VIEW, false), "its defence no views reads back off"},
        {"modules cannot be dropped", virtual_table, modules_fail, "its defence no virtual tables cannot be set"},
        {"modules stay", virtual_table, modules_stay, "its defence no virtual tables reads back off"},
        {"length limit ignored", plain, limit_ignored, "its defence the text length limit reads back off"},
    };
    for (const row& r : rows) {
        terminal_database db;
        db.set_time_limit(std::chrono::minutes(1));
        db.defences = r.calls;
        EXPECT_FALSE(db.open(r.file)) << r.what;
        EXPECT_FALSE(db.is_open()) << r.what;
        EXPECT_EQ(db.error(), QString::fromLatin1(r.says)) << r.what;
        EXPECT_TRUE(db.terminals().isEmpty()) << r.what;
        EXPECT_FALSE(db.local_info()) << r.what;
    }

    // With the library's own calls: the plain file is read, the others are
    // refused for what they hold.
    terminal_database db;
    db.set_time_limit(std::chrono::minutes(1));
    ASSERT_TRUE(db.open(plain)) << db.error().toStdString();
    EXPECT_EQ(db.terminals().size(), 1);
    for (const QString& refused : {virtual_table, not_a_database}) {
        terminal_database other;
        EXPECT_FALSE(other.open(refused));
        EXPECT_EQ(other.error(), QStringLiteral("it is not a database with the tables terminal and local_info"))
            << refused.toStdString();
    }
}
