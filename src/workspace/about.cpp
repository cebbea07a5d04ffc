// TForm11, the about box.
#include "about.h"

#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QRegularExpression>
#include <algorithm>
#include <cstring>

#include "appconfig.h"
#include "ui_about.h"

TForm11* Form11 = nullptr;

// A program file records its version as the bytes "FILEVERSION" 0x01 "="
// followed by four decimal numbers joined by '.', ended by 0x02. The marker is
// put together here at run time so that this code does not carry it itself.
QString get_file_version_text(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return QString();
    QByteArray marker("FILE");
    marker += "VERSION";
    marker += '\x01';
    marker += '=';
    // The about box is made at start and the record lies megabytes into the
    // program: the file is read through one small buffer (mapping it costs a
    // page fault per few pages touched), the buffer keeping the last bytes of
    // each piece so that a marker across two pieces is found.
    constexpr qsizetype kPiece = 64 * 1024;
    const qsizetype keep = marker.size() - 1;
    QByteArray buffer(kPiece + keep, Qt::Uninitialized);
    qsizetype held = 0;
    qint64 found_at = -1;
    for (qint64 offset = 0;;) {
        const qint64 got = f.read(buffer.data() + held, kPiece);
        if (got <= 0) break;
        const qsizetype length = held + qsizetype(got);
        if (const void* hit = memmem(buffer.constData(), size_t(length), marker.constData(), size_t(marker.size()))) {
            found_at = offset - held + (static_cast<const char*>(hit) - buffer.constData());
            break;
        }
        held = std::min(keep, length);
        std::memmove(buffer.data(), buffer.constData() + length - held, size_t(held));
        offset += got;
    }
    if (found_at < 0 || !f.seek(found_at + marker.size())) return QString();
    // The numbers end with 0x02 within 40 bytes.
    const QByteArray rest = f.read(41);
    const qsizetype end = rest.indexOf('\x02');
    if (end < 0) return QString();
    const QString text = QString::fromLatin1(rest.first(end));
    static const QRegularExpression four(QStringLiteral("^\\d{1,5}\\.\\d{1,5}\\.\\d{1,5}\\.\\d{1,5}$"));
    return four.match(text).hasMatch() ? text : QString();
}

TForm11::TForm11(QWidget* parent) : QDialog(parent), ui(new Ui::TForm11) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(484, 118);
    QFont big(QStringLiteral("Tahoma"));
    big.setPixelSize(20);
    ui->lbl_about->setFont(big);
    QFont small(QStringLiteral("Tahoma"));
    small.setPixelSize(14);
    ui->lbl_ver->setFont(small);
    ui->redt_about->hide();
    FormCreate();
}

TForm11::~TForm11() {
    if (Form11 == this) Form11 = nullptr;
    delete ui;
}

void TForm11::FormCreate() {
    ui->lbl_about->setText(ws::config_title());
    ui->lbl_ver->setText(get_file_version_text(QCoreApplication::applicationFilePath()));
}
