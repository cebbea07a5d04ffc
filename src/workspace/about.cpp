// TForm11, the about box.
#include "about.h"

#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QRegularExpression>
#include <cstring>

#include "appconfig.h"
#include "ui_about.h"

TForm11* Form11 = nullptr;

// A program file records its version as the bytes "FILEVERSION" 0x01 "="
// followed by four decimal numbers joined by '.', ended by 0x02. The marker is
// put together here at run time so that this code does not carry it itself.
QString get_file_version_text(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    QByteArray marker("FILE");
    marker += "VERSION";
    marker += '\x01';
    marker += '=';
    // The about box is made at start and the record lies megabytes into the
    // program: the file is searched where it is mapped, not read in copies.
    QByteArray read;
    QByteArrayView data;
    if (const uchar* mapped = f.size() > 0 ? f.map(0, f.size()) : nullptr) {
        data = QByteArrayView(mapped, f.size());
    } else {
        read = f.readAll();
        data = read;
    }
    const void* found = memmem(data.data(), size_t(data.size()), marker.constData(), size_t(marker.size()));
    if (!found) return QString();
    const qsizetype begin = (static_cast<const char*>(found) - data.data()) + marker.size();
    const qsizetype end = data.indexOf('\x02', begin);
    if (end < 0 || end - begin > 40) return QString();
    const QString text = QString::fromLatin1(data.sliced(begin, end - begin));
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
