#pragma once
// Zip archives on libzip: writing with deflate and traditional PKWARE
// encryption, reading, testing and extracting with a password. Entry names
// are raw bytes (the caller converts them to the code page it wants); they are
// stored as given, without the UTF-8 flag.
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <list>
#include <memory>

struct zip;
struct zip_source;

namespace plat {

struct ZipEntry {
    int index = -1;
    QByteArray rawName;  // as stored in the archive
    qint64 size = 0;     // uncompressed
    qint64 compressedSize = 0;
    bool encrypted = false;
    // Encrypted otherwise than with traditional PKWARE encryption: refused
    // unread (libzip leaks on methods it does not support).
    bool foreignEncryption = false;
    bool directory = false;  // the name ends with '/'
};

class ZipWriter {
public:
    ZipWriter();
    ~ZipWriter();  // an archive not closed is discarded
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Starts a new archive at path. Nothing is written before close(), and
    // an existing file there is replaced only when close() succeeds.
    bool create(const QString& path, QString* error = nullptr);
    // Entries added afterwards are encrypted with traditional PKWARE
    // encryption; an empty password adds them unencrypted.
    void setPassword(const QByteArray& password);
    // Deflate level for entries added afterwards, 1 (fastest) by default.
    void setCompressionLevel(int level);
    // Told how much of the archive close() has written, from 0 to 1, as it goes.
    void setProgress(std::function<void(double done)> progress);

    // The source file is read when the archive is closed; it must stay until then.
    bool addFile(const QByteArray& rawName, const QString& sourcePath, QString* error = nullptr);
    bool addData(const QByteArray& rawName, const QByteArray& data, QString* error = nullptr);
    int entryCount() const { return count_; }

    // Saves the archive through the atomic save (platform/atomic_file.h):
    // each entry is packed from its source straight into the temporary file,
    // so that memory holds a buffer of it, never the archive. On failure an
    // earlier file at the path stays as it was.
    bool close(QString* error = nullptr);
    void discard();

private:
    bool canAdd(const QByteArray& rawName, QString* error) const;
    bool addSource(const QByteArray& rawName, zip_source* src, QString* error);
    bool setEntryOptions(qint64 index, QString* error);

    class Sink;
    zip* za_ = nullptr;
    std::unique_ptr<Sink> sink_;  // what za_ writes into
    std::function<void(double)> progress_;
    QString path_;
    QByteArray password_;
    int level_ = 1;
    int count_ = 0;
    std::list<QByteArray> buffers_;  // data of addData entries, alive until close
    QString source_failure_;         // the first content file that could not be read
};

class ZipReader {
public:
    ZipReader();
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // Opens an existing archive read-only with consistency checks.
    bool open(const QString& path, QString* error = nullptr);
    void close();
    bool isOpen() const { return za_ != nullptr; }

    void setPassword(const QByteArray& password);
    const QList<ZipEntry>& entries() const { return entries_; }

    // Reads one entry whole, decrypting it and checking its CRC. Refuses an
    // entry above maxSize bytes.
    bool read(int index, QByteArray* out, QString* error = nullptr, qint64 maxSize = qint64(1) << 30);
    // Decrypts and inflates every entry and checks its CRC, keeping nothing.
    bool test(QString* error = nullptr);
    // Writes one entry to destination through a temporary file that replaces
    // the destination only when the entry was read completely and correctly.
    bool extract(int index, const QString& destination, QString* error = nullptr);

private:
    template <typename Sink> bool stream(int index, Sink&& sink, QString* error);

    zip* za_ = nullptr;
    QByteArray password_;
    QList<ZipEntry> entries_;
};

}  // namespace plat
