// TForm17, the hint window shown while a region panel is resized.
#include "ShowHint.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

TForm17* Form17 = nullptr;

TForm17::TForm17(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TForm17"));
    setWindowTitle(QStringLiteral("Form17"));
    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    setWindowOpacity(230.0 / 255.0);
    setAutoFillBackground(true);
    QPalette pal = palette();
    // Sky blue, 230 of 255 opaque also once it sits inside the main window
    // (where the window opacity no longer applies).
    pal.setColor(QPalette::Window, QColor(0xA6, 0xCA, 0xF0, 230));
    setPalette(pal);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(16);
    setFont(f);
    resize(148, 32);
}

TForm17::~TForm17() {
    if (Form17 == this) Form17 = nullptr;
}

void TForm17::show_text(const QString& text, QPoint at) {
    text_ = text;
    const QFontMetrics m(font());
    resize(std::max(1, m.horizontalAdvance(text)), m.height());
    move(at);
    if (isHidden()) show();
    raise();
    update();
}

void TForm17::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawText(QRect(0, 0, width(), height()), Qt::AlignLeft | Qt::AlignTop, text_);
}
