#pragma once
// Inside the paste: the walk that copies what a target keeps of a document
// read from the clipboard into a clean one (see paste.h).
#include "platform/richtext/paste.h"

#include <QHash>

namespace richtext::paste_detail {

// The rules with the font list looked up and the typing format made fit.
struct Settled {
    PasteRules rules;
    QHash<QString, QString> fonts;  // lower-case face -> the list's spelling
};
Settled settle(const PasteRules& rules);

// Copies what the target keeps of `source` into the empty document `clean`.
// `source` is only read: no layout is made for it, so nothing in it is drawn
// or sized (and no picture it names is fetched).
void cleanInto(const QTextDocument& source, TextDocument& clean, const Settled& settled);

}  // namespace richtext::paste_detail
