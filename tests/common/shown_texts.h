#pragma once
// Every caption the operator can read in the application's widgets, keyed by
// the object path of its control and its place (text, title, item n, ...):
// comparing two of these tells which captions a language changed; and the
// captions and values a window shows cut.
#include <QMap>
#include <QString>
#include <QStringList>

class QWidget;

namespace testsupport {

QMap<QString, QString> shown_texts();

// The captions and values that `window` shows cut, one line each (control
// path, text, size needed, size there): labels, buttons, check boxes, radio
// buttons, group box titles, tab titles, header sections, table cells, every
// item of a combo box (the machine's font names only when chosen: an opened
// list shows them whole), the text of line edits and the value, minimum and
// maximum of spin boxes. A text needs its font-metrics size inside the part
// of its control's contents rect that the style leaves for text, clipped by
// the control's parents; what lies in a scroll area or past the edge of a
// view that scrolls sideways is reached by scrolling. Only the controls shown
// now count: a caller shows each tab, page and mode in turn.
QStringList cut_texts(const QWidget* window);

}  // namespace testsupport
