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
#include <QList>
#include <QString>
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

    // Ordered by Owner, then Status descending.
    QList<terminal_row> terminals() const;
    // The first row of local_info, if any.
    std::optional<local_info_row> local_info() const;
    bool update_local_info(const QString& server_ip, const QString& user_name);
    bool insert_local_info(const QString& server_ip, const QString& user_name);

private:
    sqlite3* db_ = nullptr;
};
