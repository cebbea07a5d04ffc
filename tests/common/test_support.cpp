#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace testsupport {

QByteArray hex(const char* text) {
    QByteArray digits;
    for (const char* p = text; *p; ++p)
        if (isxdigit(static_cast<unsigned char>(*p))) digits.append(*p);
    return QByteArray::fromHex(digits);
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

QString writeScript(const QString& path, const QByteArray& body) {
    if (!writeFile(path, "#!/bin/sh\n" + body + "\n") ||
        !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return QString();
    return path;
}

QString fixture(const QString& relative) { return QStringLiteral(LED_SOURCE_DIR "/tests/fixtures/") + relative; }

}  // namespace testsupport
