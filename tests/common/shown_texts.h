#pragma once
// Every caption the operator can read in the application's widgets, keyed by
// the object path of its control and its place (text, title, item n, ...):
// comparing two of these tells which captions a language changed.
#include <QMap>
#include <QString>

namespace testsupport {

QMap<QString, QString> shown_texts();

}  // namespace testsupport
