/*
 * Opens an SQLite file of terminals and its one local_info row, and reads it only with a fixed set
 * of library defences in place. open checks that the file exists and opens it without creating it.
 * defend then sets each defence and reads it back, a busy timeout and a progress handler tied to
 * deadline_ are installed, and open proves that both queries prepare and that neither table has
 * hidden or computed columns. Each later call resets deadline_ through start_call, runs one
 * statement, and passes the final step code to ran_out. On a time-out or a too-long value, ran_out
 * calls give_up, which records the error, logs it and closes the connection. After that db_ is
 * null, and each statement built on it steps to SQLITE_MISUSE.
 */
#include "link/terminal_db.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>

#include "model/effects_colours.h"
#include "model/message_text.h"
#include "model/services.h"
#include "platform/apppaths.h"
#include "platform/file_names.h"
#include "platform/profile.h"

namespace {

// Why a file is refused, as the message log says it in the windows' language;
// the error output and error() keep the details.
constexpr message_text kRefused{"TerminalDatabaseRefused", "The terminal database %1 is left unread: %2",
                                u"终端数据库 %1 未读取: %2"};
// The reasons passed to give_up as `said`, which fill kRefused's %2.
constexpr message_text kCannotOpen{"TerminalDatabaseCannotOpen", "it cannot be opened", u"无法打开"};
constexpr message_text kUndefended{"TerminalDatabaseUndefended",
                                   "the database library cannot keep its defences for files from elsewhere up",
                                   u"数据库程序库无法启用对外来文件的防护"};
constexpr message_text kNotTerminals{"TerminalDatabaseNotTerminals",
                                     "it is not a database with the tables terminal and local_info",
                                     u"它不是含有 terminal 和 local_info 表的数据库"};
constexpr message_text kTooSlow{"TerminalDatabaseTooSlow", "a query ran too long", u"查询时间过长"};
constexpr message_text kTooLong{"TerminalDatabaseTooLong", "it holds a text that is too long", u"其中的文字过长"};

QString shown(const message_text& t) { return language_text_or(t); }

// Used only by create, to make a new file.
const char* const kSchema =
    "create table terminal (id integer primary key, Status text, Alias text, Owner text, ComFile text, "
    "IP text, LoginTime text, LogoutTime text);"
    "create table local_info (ID integer primary key, ServerIP text, UserName text);";

// Asked by SQLite every few hundred steps of a statement; an answer other
// than 0 interrupts it.
int past_deadline(void* deadline) { return static_cast<const QDeadlineTimer*>(deadline)->hasExpired() ? 1 : 0; }

// The column order must match the indices 0 to 7 that terminals() reads.
const char* const kTerminals =
    "select id, Status, Alias, Owner, ComFile, IP, LoginTime, LogoutTime from terminal order by Owner, Status desc";
const char* const kLocalInfo = "select ServerIP, UserName from local_info";

// One prepared statement, finalized on scope exit. A statement that could not
// be prepared answers every step with the reason.
class statement {
public:
    // A null connection is never handed to the library: the statement simply keeps SQLITE_MISUSE
    // as its reason.
    statement(sqlite3* db, const char* sql) {
        rc_ = db ? sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) : SQLITE_MISUSE;
        if (rc_ != SQLITE_OK) stmt_ = nullptr;
    }
    ~statement() { sqlite3_finalize(stmt_); }
    statement(const statement&) = delete;
    statement& operator=(const statement&) = delete;

    bool prepared() const { return stmt_ != nullptr; }
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is destroyed when
    // bind returns.
    void bind(int i, const QString& text) {
        if (!stmt_) return;
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(stmt_, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    // An unprepared statement returns its prepare code. SQL that prepared to no statement at all,
    // such as text holding only a comment, returns SQLITE_ERROR.
    int step() { return stmt_ ? sqlite3_step(stmt_) : rc_ == SQLITE_OK ? SQLITE_ERROR : rc_; }
    // Column i as text; empty when NULL.
    QString text(int i) const {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
        // The byte count is taken after sqlite3_column_text, so it measures the UTF-8 form, and
        // embedded NULs are kept.
        return t ? QString::fromUtf8(t, sqlite3_column_bytes(stmt_, i)) : QString();
    }
    int integer(int i) const { return sqlite3_column_int(stmt_, i); }
    int columns() const { return sqlite3_column_count(stmt_); }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_OK;
};

// SQLite's defences for a database file from elsewhere, each read back once
// set; why one is not up, or nothing when all are. Nothing here reads the
// file: the schema is first read by the first statement that needs it.
QString defend(sqlite3* db, const sqlite_defence_calls& calls, int length_limit) {
    const struct {
        int option;
        int value;
        const char* name;
    } flags[] = {
        {SQLITE_DBCONFIG_DEFENSIVE, 1, "defensive mode"},
        {SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, "the untrusted schema"},
        {SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, "no triggers"},
        {SQLITE_DBCONFIG_ENABLE_VIEW, 0, "no views"},
    };
    const auto cannot_set = [](const char* name) { return QStringLiteral("its defence %1 cannot be set").arg(name); };
    const auto reads_off = [](const char* name) { return QStringLiteral("its defence %1 reads back off").arg(name); };
    for (const auto& f : flags) {
        int in_force = -1;
        // in_force is reset before each call, so a call that does not write it cannot pass with an
        // earlier value.
        if (calls.flag(db, f.option, f.value, &in_force) != SQLITE_OK) return cannot_set(f.name);
        in_force = -1;
        // Reading back with -1 changes nothing. For example, TRUSTED_SCHEMA must read back 0, and
        // a 1 refuses the file.
        if (calls.flag(db, f.option, -1, &in_force) != SQLITE_OK || in_force != f.value) return reads_off(f.name);
    }
    if (calls.drop_modules(db) != SQLITE_OK) return cannot_set("no virtual tables");
    // An unknown pragma is no error but has no column: the list could not be read.
    statement modules(db, "pragma module_list");
    if (!modules.prepared() || modules.columns() != 1 || modules.step() != SQLITE_DONE)
        return reads_off("no virtual tables");
    const struct {
        int id;
        const char* name;
    } limits[] = {{SQLITE_LIMIT_LENGTH, "the text length limit"},
                  {SQLITE_LIMIT_SQL_LENGTH, "the statement length limit"}};
    for (const auto& l : limits) {
        // The value returned by the setting call is ignored; only the read-back that follows
        // decides.
        calls.limit(db, l.id, length_limit);
        // A library whose own limit is lower keeps that one, which is as safe.
        const int in_force = calls.limit(db, l.id, -1);
        // With a limit of 65536, a read-back of 65536 or of a lower library maximum passes, while
        // 100000, 0 or a negative value refuses the file.
        if (in_force <= 0 || in_force > length_limit) return reads_off(l.name);
    }
    return QString();
}

}  // namespace

sqlite_defence_calls sqlite_defences() {
    // drop_modules passes a null keep-list to the library, which removes every module.
    return {[](sqlite3* db, int option, int value, int* in_force) {
                return sqlite3_db_config(db, option, value, in_force);
            },
            [](sqlite3* db) { return sqlite3_drop_modules(db, nullptr); },
            [](sqlite3* db, int id, int value) { return sqlite3_limit(db, id, value); }};
}

terminal_database::~terminal_database() { close(); }

QString terminal_database::configured_path() {
    const plat::IniFile config(plat::programFile(QStringLiteral("config.cfg")));
    QString name = config.readString(QStringLiteral("setting"), QStringLiteral("terminal database"), QString());
    // A blank or all-space setting falls back to dtu.db.
    if (name.trimmed().isEmpty()) name = QStringLiteral("dtu.db");
    // A relative name such as data/t.db is taken from the program's folder.
    return QDir::isAbsolutePath(name) ? name : plat::programFile(name);
}

bool terminal_database::create(const QString& path) {
    // Looked at by the name's own bytes, as SQLite opens it.
    struct stat st;
    // Any status other than ENOENT refuses: an existing file of any kind, or an error that is not
    // absence.
    if (plat::regular_file_status(path, &st) != ENOENT) return false;
    sqlite3* db = nullptr;
    const QByteArray p = plat::file_name_bytes(path);
    bool ok = sqlite3_open_v2(p.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) == SQLITE_OK;
    // The handle is closed even when the open failed, because the library may return one in that
    // case too.
    sqlite3_close(db);
    return ok;
}

bool terminal_database::open(const QString& path) {
    // Any earlier connection is dropped and error() is cleared, so error() reflects only this
    // open.
    close();
    error_.clear();
    // A missing file returns false without a log entry, with error() empty and path_ unchanged.
    if (!plat::is_file(path)) return false;
    path_ = path;
    const QByteArray p = plat::file_name_bytes(path);
    // There is no CREATE flag, so this never makes the file. give_up closes the handle the library
    // may return on failure.
    if (sqlite3_open_v2(p.constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        give_up(QStringLiteral("it cannot be opened"), shown(kCannotOpen));
        return false;
    }
    // The defences are in place before any statement touches the file's schema.
    if (const QString down = defend(db_, defences, length_limit_); !down.isEmpty()) {
        give_up(down, shown(kUndefended));
        return false;
    }
    sqlite3_busy_timeout(db_, 1000);
    // The handler is given the member's address, so start_call only has to reset its value, and
    // the timer lives as long as the connection.
    sqlite3_progress_handler(db_, 1000, past_deadline, &deadline_);
    start_call();
    // Checked here rather than at the first query: the window reads the file
    // while the program starts.
    if (!can_prepare(kTerminals) || !can_prepare(kLocalInfo) || has_computed_columns("terminal") ||
        has_computed_columns("local_info")) {
        // can_prepare or has_computed_columns may already have given up through ran_out and closed
        // the file. is_open prevents a second log entry.
        if (is_open())
            give_up(QStringLiteral("it is not a database with the tables terminal and local_info"),
                    shown(kNotTerminals));
        return false;
    }
    return true;
}

void terminal_database::close() {
    // Closed once the last statement is finalized.
    if (db_) sqlite3_close_v2(db_);
    // db_ is always nulled, so is_open() is false even while the library delays the real close.
    db_ = nullptr;
}

sqlite3* terminal_database::start_call() {
    // Each call gets a fresh full limit, for example 1000 ms from now.
    deadline_ = QDeadlineTimer(limit_);
    return db_;
}

bool terminal_database::can_prepare(const char* sql) {
    statement q(db_, sql);
    if (q.prepared()) return true;
    // Only a time-out or a too-long value gives up here. Any other failure, such as a missing
    // table, just returns false, and open then reports kNotTerminals.
    ran_out(sqlite3_errcode(db_));
    return false;
}

bool terminal_database::has_computed_columns(const char* table) {
    // Any nonzero hidden value counts, which covers hidden columns as well as generated ones.
    statement info(db_, "select hidden from pragma_table_xinfo(?1, 'main')");
    info.bind(1, QString::fromLatin1(table));
    int r;
    while ((r = info.step()) == SQLITE_ROW)
        if (info.integer(0) != 0) return true;
    // Any end other than SQLITE_DONE also counts as refused.
    return ran_out(r) || r != SQLITE_DONE;
}

bool terminal_database::ran_out(int result) {
    if (result == SQLITE_INTERRUPT)
        give_up(QStringLiteral("a query ran longer than %1 ms").arg(limit_.count()), shown(kTooSlow));
    else if (result == SQLITE_TOOBIG)
        give_up(QStringLiteral("it holds a text longer than %1 bytes").arg(length_limit_), shown(kTooLong));
    else
        return false;
    return true;
}

void terminal_database::give_up(const QString& why, const QString& said) {
    error_ = why;
    qWarning().noquote() << QStringLiteral("terminal database %1 left unread: %2").arg(path_, why);
    log_message(LOG_RED, shown(kRefused).arg(path_, said));
    // Closing here means every later call on this object finds db_ null.
    close();
}

QList<terminal_row> terminal_database::terminals() {
    QList<terminal_row> rows;
    statement q(start_call(), kTerminals);
    int r;
    while ((r = q.step()) == SQLITE_ROW) {
        terminal_row row;
        row.id = q.text(0);
        row.status = q.text(1);
        row.alias = q.text(2);
        row.owner = q.text(3);
        row.com_file = q.text(4);
        row.ip = q.text(5);
        row.login_time = q.text(6);
        row.logout_time = q.text(7);
        rows.append(row);
    }
    // Only a run-out clears the list. Any other end, error or not, keeps the rows read so far.
    if (ran_out(r)) rows.clear();
    return rows;
}

std::optional<local_info_row> terminal_database::local_info() {
    statement q(start_call(), kLocalInfo);
    const int r = q.step();
    // Only the first row is read, and a table with no rows gives nullopt.
    if (ran_out(r) || r != SQLITE_ROW) return std::nullopt;
    return local_info_row{q.text(0), q.text(1)};
}

bool terminal_database::run_with_server_and_user(const char* sql, const QString& server_ip, const QString& user_name) {
    statement q(start_call(), sql);
    q.bind(1, server_ip);
    q.bind(2, user_name);
    const int r = q.step();
    // True only for SQLITE_DONE. An update when no row has ID 1 still ends DONE and returns true,
    // although nothing changed.
    return !ran_out(r) && r == SQLITE_DONE;
}

bool terminal_database::update_local_info(const QString& server_ip, const QString& user_name) {
    return run_with_server_and_user("update local_info set ServerIP = ?1, UserName = ?2 where ID = 1", server_ip,
                                    user_name);
}

// When a row with ID 1 already exists, the primary key makes the step fail, and this returns
// false.
bool terminal_database::insert_local_info(const QString& server_ip, const QString& user_name) {
    return run_with_server_and_user("insert into local_info (ID, ServerIP, UserName) values (1, ?1, ?2)", server_ip,
                                    user_name);
}
