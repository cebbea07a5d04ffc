#include "widgets/time_sections.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QMouseEvent>

namespace {

class section_click : public QObject {
public:
    using QObject::QObject;

    // The press is taken here, not by the text part: on a section already
    // selected the text part would wait for a drag of it and drop the
    // selection when the button comes up.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::MouseButtonPress) return false;
        auto* edit = qobject_cast<QLineEdit*>(watched);
        auto* box = edit ? qobject_cast<QDateTimeEdit*>(edit->parent()) : nullptr;
        const auto* press = static_cast<QMouseEvent*>(e);
        if (!box || press->button() != Qt::LeftButton || press->modifiers() != Qt::NoModifier) return false;
        if (!box->hasFocus()) box->setFocus(Qt::MouseFocusReason);
        edit->setCursorPosition(edit->cursorPositionAt(press->position().toPoint()));
        box->setSelectedSection(box->currentSection());
        return true;
    }
};

}  // namespace

void select_time_sections_on_click(QApplication& app) { app.installEventFilter(new section_click(&app)); }
