#include "test_support.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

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

namespace {

QMutex g_logMutex;
const char* g_logCategory = nullptr;
QStringList* g_logged = nullptr;
QtMessageHandler g_passOn = nullptr;

void noteMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    {
        const QMutexLocker lock(&g_logMutex);
        if (g_logged && context.category && qstrcmp(context.category, g_logCategory) == 0) *g_logged << text;
    }
    if (g_passOn) g_passOn(type, context, text);
}

}  // namespace

QStringList loggedDuring(const char* category, const std::function<void()>& run) {
    QStringList logged;
    {
        const QMutexLocker lock(&g_logMutex);
        g_logCategory = category;
        g_logged = &logged;
    }
    g_passOn = qInstallMessageHandler(noteMessage);
    run();
    qInstallMessageHandler(g_passOn);
    const QMutexLocker lock(&g_logMutex);
    g_logged = nullptr;
    return logged;
}

QByteArray encodedPicture(QSize size, const QColor& fill, const char* format) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(fill);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, format);
    return bytes;
}

QString fixture(const QString& relative) { return QStringLiteral(LED_SOURCE_DIR "/tests/fixtures/") + relative; }

void turn_wheel(QWidget* window, const QPoint& at, int delta) {
    QWindow* handle = window->window()->windowHandle();
    if (!handle) qFatal("turn_wheel: %s is not shown", qPrintable(window->objectName()));
    const QPointF in_window = window->mapTo(window->window(), QPointF(at));
    QWheelEvent e(in_window, window->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(handle, &e);
}

}  // namespace testsupport
