/*
 * Turns character limits into refusal texts and counts a document's characters, which
 * charactersLeft takes from a limit after adding back the characters a selection replaces.
 */
#include "platform/richtext/text_limits.h"

#include "platform/file_failure.h"

#include <QTextDocument>
#include <algorithm>

namespace richtext {

QString tooMuchText(qsizetype limit) {
    if (limit == kMaxOpenCharacters) return tooMuchTextToOpen();
    return plat::system_reason(plat::kTooMuchText).arg(limit);
}

QString tooMuchTextToOpen() { return plat::system_reason(plat::kTooMuchTextToOpen).arg(kMaxOpenCharacters); }

qsizetype documentCharacters(const QTextDocument* doc) {
    // QTextDocument counts one paragraph end more than it holds.
    return doc ? std::max<qsizetype>(0, doc->characterCount() - 1) : 0;
}

// Example: limit 100, 90 characters held and a 5-character selection replaced leave 100 - 90 + 5 =
// 15; with 120 held and nothing replaced the result is 0.
qsizetype charactersLeft(const QTextDocument* doc, qsizetype limit, qsizetype replaced) {
    return std::max<qsizetype>(0, limit - documentCharacters(doc) + replaced);
}

}  // namespace richtext
