// Stand-ins for the screen tree, attribute panel and canvas windows.
#include "standins.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

standin_tree_window::standin_tree_window(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TForm2"));
    setWindowTitle(QStringLiteral("显示屏列表"));
    resize(163, 400);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    tv1 = new QTreeWidget(this);
    tv1->setObjectName(QStringLiteral("tv1"));
    tv1->setHeaderHidden(true);
    lay->addWidget(tv1);
    tv1->addTopLevelItem(new QTreeWidgetItem(QStringList(QStringLiteral("显示屏1"))));
}

standin_attribute_window::standin_attribute_window(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TForm3"));
    setWindowTitle(QStringLiteral("属性"));
    resize(800, 224);
    auto* lay = new QVBoxLayout(this);
    auto* l = new QLabel(QStringLiteral("属性"), this);
    l->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    lay->addWidget(l);
}

standin_canvas_window::standin_canvas_window(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TForm4"));
    setWindowTitle(QStringLiteral("Form4"));
}

void standin_canvas_window::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
}
