#include "shown_texts.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

namespace testsupport {

QMap<QString, QString> shown_texts() {
    QMap<QString, QString> texts;
    auto put = [&](const QObject* o, const QString& what, const QString& text) {
        QString path;
        for (const QObject* p = o; p; p = p->parent()) path.prepend(p->objectName() + '/');
        texts[path + what] = text;
    };
    for (QWidget* w : QApplication::allWidgets()) {
        if (w->isWindow()) put(w, "title", w->windowTitle());
        if (auto* b = qobject_cast<QAbstractButton*>(w)) put(w, "text", b->text());
        if (auto* l = qobject_cast<QLabel*>(w)) put(w, "text", l->text());
        if (auto* g = qobject_cast<QGroupBox*>(w)) put(w, "title", g->title());
        if (auto* m = qobject_cast<QMenu*>(w)) put(w, "title", m->title());
        if (auto* c = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i) put(w, QString("item %1").arg(i), c->itemText(i));
        if (auto* t = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < t->count(); ++i) put(w, QString("tab %1").arg(i), t->tabText(i));
        if (auto* t = qobject_cast<QTreeWidget*>(w))
            for (int i = 0; i < t->columnCount(); ++i) put(w, QString("column %1").arg(i), t->headerItem()->text(i));
        if (auto* t = qobject_cast<QTableWidget*>(w))
            for (int r = 0; r < t->rowCount(); ++r)
                for (int c = 0; c < t->columnCount(); ++c)
                    if (const QTableWidgetItem* item = t->item(r, c))
                        put(w, QString("cell %1 %2").arg(r).arg(c), item->text());
        for (const QAction* a : w->actions()) put(a, "text", a->text());
    }
    return texts;
}

}  // namespace testsupport
