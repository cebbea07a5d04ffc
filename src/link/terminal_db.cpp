#include "link/terminal_db.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include "platform/apppaths.h"
#include "platform/profile.h"

namespace {

const char* const kSchema =
    "create table terminal (id integer primary key, Status text, Alias text, Owner text, ComFile text, "
    "IP text, LoginTime text, LogoutTime text);"
    "create table local_info (ID integer primary key, ServerIP text, UserName text);";

// Asked by SQLite every few hundred steps of a statement; an answer other
// than 0 interrupts it.
int past_deadline(void* deadline) { return static_cast<const QDeadlineTimer*>(deadline)->hasExpired() ? 1 : 0; }

// One prepared statement, finalized on scope exit. A statement that could not
// be prepared answers every step with the reason.
class statement {
public:
    statement(sqlite3* db, const char* sql) {
        rc_ = db ? sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) : SQLITE_MISUSE;
        if (rc_ != SQLITE_OK) stmt_ = nullptr;
    }
    ~statement() { sqlite3_finalize(stmt_); }
    statement(const statement&) = delete;
    statement& operator=(const statement&) = delete;

    void bind(int i, const QString& text) {
        if (!stmt_) return;
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(stmt_, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    int step() { return stmt_ ? sqlite3_step(stmt_) : rc_ == SQLITE_OK ? SQLITE_ERROR : rc_; }
    // Column by name, as text; empty when missing or NULL.
    QString text(const char* name) const {
        const int i = column(name);
        if (i < 0) return QString();
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
        return t ? QString::fromUtf8(t, sqlite3_column_bytes(stmt_, i)) : QString();
    }
    int integer(const char* name) const {
        const int i = column(name);
        return i < 0 ? 0 : sqlite3_column_int(stmt_, i);
    }

private:
    int column(const char* name) const {
        for (int i = 0; i < sqlite3_column_count(stmt_); ++i)
            if (sqlite3_stricmp(sqlite3_column_name(stmt_, i), name) == 0) return i;
        return -1;
    }

    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_OK;
};

}  // namespace

terminal_database::~terminal_database() { close(); }

QString terminal_database::configured_path() {
    const plat::IniFile config(plat::programFile(QStringLiteral("config.cfg")));
    QString name = config.readString(QStringLiteral("setting"), QStringLiteral("terminal database"), QString());
    if (name.trimmed().isEmpty()) name = QStringLiteral("dtu.db");
    return QDir::isAbsolutePath(name) ? name : plat::programFile(name);
}

bool terminal_database::create(const QString& path) {
    if (QFileInfo::exists(path)) return false;
    sqlite3* db = nullptr;
    const QByteArray p = QFile::encodeName(path);
    bool ok = sqlite3_open_v2(p.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

bool terminal_database::open(const QString& path) {
    close();
    error_.clear();
    if (!QFileInfo(path).isFile()) return false;
    path_ = path;
    const QByteArray p = QFile::encodeName(path);
    if (sqlite3_open_v2(p.constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        give_up(QStringLiteral("it cannot be opened"));
        return false;
    }
    sqlite3_busy_timeout(db_, 1000);
    sqlite3_progress_handler(db_, 1000, past_deadline, &deadline_);
    start_call();
    // Checked here rather than at the first query: the window reads the file
    // while the program starts.
    if (!has_table("terminal", {"id", "Status", "Alias", "Owner", "ComFile", "IP", "LoginTime", "LogoutTime"}) ||
        !has_table("local_info", {"ID", "ServerIP", "UserName"})) {
        if (is_open()) give_up(QStringLiteral("it is not a database with the tables terminal and local_info"));
        return false;
    }
    return true;
}

void terminal_database::close() {
    // Closed once the last statement is finalized.
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

sqlite3* terminal_database::start_call() {
    deadline_ = QDeadlineTimer(limit_);
    return db_;
}

bool terminal_database::has_table(const char* name, std::initializer_list<const char*> columns) {
    statement kind(db_, "select type from pragma_table_list where schema = 'main' and name = ?1 collate nocase");
    kind.bind(1, QString::fromLatin1(name));
    const int found = kind.step();
    if (ran_out(found) || found != SQLITE_ROW || kind.text("type") != QLatin1String("table")) return false;

    // Hidden and computed columns are refused with the rest.
    statement info(db_, "select name, hidden from pragma_table_xinfo(?1, 'main')");
    info.bind(1, QString::fromLatin1(name));
    QStringList names;
    int r;
    while ((r = info.step()) == SQLITE_ROW) {
        if (info.integer("hidden") != 0) return false;
        names << info.text("name");
    }
    if (ran_out(r) || r != SQLITE_DONE) return false;
    for (const char* c : columns)
        if (!names.contains(QLatin1String(c), Qt::CaseInsensitive)) return false;
    return true;
}

bool terminal_database::ran_out(int result) {
    if (result != SQLITE_INTERRUPT) return false;
    give_up(QStringLiteral("a query ran longer than %1 ms").arg(limit_.count()));
    return true;
}

void terminal_database::give_up(const QString& why) {
    error_ = why;
    qWarning().noquote() << QStringLiteral("terminal database %1 left unread: %2").arg(path_, why);
    close();
}

QList<terminal_row> terminal_database::terminals() {
    QList<terminal_row> rows;
    statement q(start_call(), "select * from terminal order by Owner, Status desc");
    int r;
    while ((r = q.step()) == SQLITE_ROW) {
        terminal_row row;
        row.status = q.text("Status");
        row.alias = q.text("Alias");
        row.owner = q.text("Owner");
        row.com_file = q.text("ComFile");
        row.ip = q.text("IP");
        row.login_time = q.text("LoginTime");
        row.logout_time = q.text("LogoutTime");
        row.id = q.text("id");
        rows.append(row);
    }
    if (ran_out(r)) rows.clear();
    return rows;
}

std::optional<local_info_row> terminal_database::local_info() {
    statement q(start_call(), "select * from local_info");
    const int r = q.step();
    if (ran_out(r) || r != SQLITE_ROW) return std::nullopt;
    return local_info_row{q.text("ServerIP"), q.text("UserName")};
}

bool terminal_database::run_with_server_and_user(const char* sql, const QString& server_ip, const QString& user_name) {
    statement q(start_call(), sql);
    q.bind(1, server_ip);
    q.bind(2, user_name);
    const int r = q.step();
    return !ran_out(r) && r == SQLITE_DONE;
}

bool terminal_database::update_local_info(const QString& server_ip, const QString& user_name) {
    return run_with_server_and_user("update local_info set ServerIP = ?1, UserName = ?2 where ID = 1", server_ip,
                                    user_name);
}

bool terminal_database::insert_local_info(const QString& server_ip, const QString& user_name) {
    return run_with_server_and_user("insert into local_info (ID, ServerIP, UserName) values (1, ?1, ?2)", server_ip,
                                    user_name);
}
