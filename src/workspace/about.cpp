// TForm11, the about box.
#include "about.h"

#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QRegularExpression>
#include <algorithm>

#include "appconfig.h"
#include "ui_about.h"
#include "widgets/deferred_work.h"

TForm11* Form11 = nullptr;

// A program file records its version as the bytes "FILEVERSION" 0x01 "="
// followed by four decimal numbers joined by '.', ended by 0x02. The marker is
// put together here at run time so that this code does not carry it itself.
QString get_file_version_text(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() <= 0) return QString();
    const uchar* data = f.map(0, f.size());
    if (!data) return QString();
    const QByteArrayView bytes(data, f.size());
    QByteArray marker("FILE");
    marker += "VERSION";
    marker += '\x01';
    marker += '=';
    const qsizetype at = bytes.indexOf(marker);
    if (at < 0) return QString();
    // The numbers end with 0x02 within 40 bytes.
    const QByteArrayView after = bytes.sliced(at + marker.size());
    const QByteArrayView rest = after.first(std::min<qsizetype>(after.size(), 41));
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
    // The version lies megabytes into the program file: it is read when the
    // box is first shown, not at start.
    when_first_shown(ui->lbl_ver, [label = ui->lbl_ver] {
        label->setText(get_file_version_text(QCoreApplication::applicationFilePath()));
    });
}
