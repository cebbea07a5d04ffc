#pragma once
// The relay-server terminal database: an SQLite file in the program's folder
// (config.cfg "terminal database", default "dtu.db"; a relative name is taken
// from the program's folder). Tables:
//
//   terminal   (id, Status, Alias, Owner, ComFile, IP, LoginTime, LogoutTime)
//   local_info (ID, ServerIP, UserName): one row, ID 1
//
// A missing file is not created: the list then stays empty. Every statement
// binds its values; errors leave the file as it was and are reported only as
// a false result or an empty answer.
//
// The file comes from outside, so SQLite's own defences are up: defensive
// mode, the schema not trusted, no triggers, views or virtual tables, and a
// length limit on every text and statement (one long text is read in a single
// step, which no time limit can interrupt). Each is read back once set: a
// defence that cannot be set, or reads back off (a library built otherwise),
// refuses the file before any of it is read. Every call is interrupted after a
// time limit. Computed columns, which the library would compute within one
// step, are refused by hand. A file without both tables and their columns, or
// whose call ran out of time or met a text too long, is closed and left
// unread, and said in the message log (in the windows' language) and on the
// error output (with the details).
#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

struct sqlite3;

struct terminal_row {
    QString status;  // "在线" online, anything else offline
    QString alias, owner, com_file, ip, login_time, logout_time, id;
};

struct local_info_row {
    QString server_ip;
    QString user_name;
};

// The calls that put SQLite's defences up and read them back: the library's
// own, unless a test puts in one that fails.
struct sqlite_defence_calls {
    // Sets an SQLITE_DBCONFIG_ flag to value (negative: leaves it as it is)
    // and stores the setting in force in *in_force.
    std::function<int(sqlite3* db, int option, int value, int* in_force)> flag;
    // Removes every virtual table module.
    std::function<int(sqlite3* db)> drop_modules;
    // As sqlite3_limit: sets a limit (negative: leaves it) and returns the one before.
    std::function<int(sqlite3* db, int id, int value)> limit;
};
sqlite_defence_calls sqlite_defences();

class terminal_database {
public:
    terminal_database() = default;
    ~terminal_database();
    terminal_database(const terminal_database&) = delete;
    terminal_database& operator=(const terminal_database&) = delete;

    // The configured file's path.
    static QString configured_path();
    // Makes a file with both tables (tools and tests); false when it exists.
    static bool create(const QString& path);

    // Opens an existing file for reading and writing; false when it is
    // missing or not a database with both tables.
    bool open(const QString& path);
    bool is_open() const { return db_ != nullptr; }
    void close();

    // How long one call may run; one second unless set.
    void set_time_limit(std::chrono::milliseconds limit) { limit_ = limit; }
    // The longest text, row or statement, in bytes; 64 KiB unless set.
    // Taken when the file is opened.
    void set_length_limit(int bytes) { length_limit_ = bytes; }
    // Why the file was refused or closed; empty while nothing went wrong.
    const QString& error() const { return error_; }
    // Taken when the file is opened.
    sqlite_defence_calls defences = sqlite_defences();

    // Ordered by Owner, then Status descending; empty when the read ran out
    // of time.
    QList<terminal_row> terminals();
    // The first row of local_info, if any.
    std::optional<local_info_row> local_info();
    bool update_local_info(const QString& server_ip, const QString& user_name);
    bool insert_local_info(const QString& server_ip, const QString& user_name);

private:
    // Starts the time limit of a call; the connection, or null when closed.
    sqlite3* start_call();
    // Whether the statement can be made: its tables and columns are there and
    // are what the defences allow.
    bool can_prepare(const char* sql);
    bool has_computed_columns(const char* table);
    // True when a step was stopped by the time or the length limit; the file
    // is then logged and closed.
    bool ran_out(int result);
    // `why` in detail for the error output and error(), `said` for the message log.
    void give_up(const QString& why, const QString& said);
    bool run_with_server_and_user(const char* sql, const QString& server_ip, const QString& user_name);

    sqlite3* db_ = nullptr;
    QString path_;
    QString error_;
    std::chrono::milliseconds limit_{1000};
    int length_limit_ = 64 * 1024;
    QDeadlineTimer deadline_;
};
