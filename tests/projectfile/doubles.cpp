/*
 * Cuts the first XML comment and one newline straight after it from a document; without a whole
 * comment the bytes come back unchanged.
 */
#include "doubles.h"

QByteArray without_comment(const QByteArray& xml) {
    const qsizetype a = xml.indexOf("<!--");
    const qsizetype b = xml.indexOf("-->", a);
    if (a < 0 || b < 0) return xml;
    qsizetype end = b + 3;
    if (end < xml.size() && xml.at(end) == '\n') ++end;
    return xml.left(a) + xml.mid(end);
}
