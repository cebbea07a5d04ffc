#pragma once
#include <QFile>
#include <QString>
#include <sqlite3.h>

namespace linktest {

// Runs SQL on a database file as another program would (creating the file).
inline bool run_sql(const QString& path, const char* sql) {
    sqlite3* raw = nullptr;
    const bool ok = sqlite3_open(QFile::encodeName(path).constData(), &raw) == SQLITE_OK &&
                    sqlite3_exec(raw, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(raw);
    return ok;
}

}  // namespace linktest
