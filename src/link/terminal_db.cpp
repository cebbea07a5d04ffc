#include "link/terminal_db.h"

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

// One prepared statement, finalized on scope exit.
class statement {
public:
    statement(sqlite3* db, const char* sql) {
        if (db && sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
    }
    ~statement() { sqlite3_finalize(stmt_); }
    statement(const statement&) = delete;
    statement& operator=(const statement&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    void bind(int i, const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(stmt_, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    int step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
    // Column by name, as text; empty when missing or NULL.
    QString text(const char* name) const {
        for (int i = 0; i < sqlite3_column_count(stmt_); ++i) {
            if (sqlite3_stricmp(sqlite3_column_name(stmt_, i), name) != 0) continue;
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
            return t ? QString::fromUtf8(t, sqlite3_column_bytes(stmt_, i)) : QString();
        }
        return QString();
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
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
    if (!QFileInfo(path).isFile()) return false;
    const QByteArray p = QFile::encodeName(path);
    if (sqlite3_open_v2(p.constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        close();
        return false;
    }
    sqlite3_busy_timeout(db_, 1000);
    // A file that is no database, or lacks a table, is refused here rather
    // than at the first query.
    statement probe(db_, "select count(*) from terminal, local_info where 0");
    if (!probe.ok()) {
        close();
        return false;
    }
    return true;
}

void terminal_database::close() {
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

QList<terminal_row> terminal_database::terminals() const {
    QList<terminal_row> rows;
    statement q(db_, "select * from terminal order by Owner, Status desc");
    while (q.ok() && q.step() == SQLITE_ROW) {
        terminal_row r;
        r.status = q.text("Status");
        r.alias = q.text("Alias");
        r.owner = q.text("Owner");
        r.com_file = q.text("ComFile");
        r.ip = q.text("IP");
        r.login_time = q.text("LoginTime");
        r.logout_time = q.text("LogoutTime");
        r.id = q.text("id");
        rows.append(r);
    }
    return rows;
}

std::optional<local_info_row> terminal_database::local_info() const {
    statement q(db_, "select * from local_info");
    if (!q.ok() || q.step() != SQLITE_ROW) return std::nullopt;
    return local_info_row{q.text("ServerIP"), q.text("UserName")};
}

namespace {
// Runs a statement with the server address and user name bound to ?1 and ?2.
bool run_with_server_and_user(sqlite3* db, const char* sql, const QString& server_ip, const QString& user_name) {
    statement q(db, sql);
    if (!q.ok()) return false;
    q.bind(1, server_ip);
    q.bind(2, user_name);
    return q.step() == SQLITE_DONE;
}
}  // namespace

bool terminal_database::update_local_info(const QString& server_ip, const QString& user_name) {
    return run_with_server_and_user(db_, "update local_info set ServerIP = ?1, UserName = ?2 where ID = 1", server_ip,
                                    user_name);
}

bool terminal_database::insert_local_info(const QString& server_ip, const QString& user_name) {
    return run_with_server_and_user(db_, "insert into local_info (ID, ServerIP, UserName) values (1, ?1, ?2)",
                                    server_ip, user_name);
}
