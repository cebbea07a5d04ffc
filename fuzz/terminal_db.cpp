// Terminal databases ("dtu.db") from other people: opened, listed and
// written as the terminal list window and the relay login do.
#include "fuzz_support.h"

#include "link/terminal_db.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::init();
    // Every refused file is logged; millions of lines would bury the report.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // A journal left by an earlier input would be played back into this one.
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(fuzz::scratch() + QStringLiteral("dtu.db") + QLatin1String(suffix));
    const QString path = fuzz::writeScratch(QStringLiteral("dtu.db"), fuzz::bytesOf(data, size));
    terminal_database db;
    // Short, so that endless reads cost little; the limit itself is what runs.
    db.set_time_limit(std::chrono::milliseconds(100));
    if (!db.open(path)) return 0;
    db.terminals();
    if (db.local_info())
        db.update_local_info(QStringLiteral("127.0.0.1"), QStringLiteral("admin"));
    else
        db.insert_local_info(QStringLiteral("127.0.0.1"), QStringLiteral("admin"));
    return 0;
}
