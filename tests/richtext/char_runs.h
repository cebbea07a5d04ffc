#pragma once
// A document as the subtitle writer reads it, in runs of equal formatting:
// "text|font|size|BIU|colour", and "\r" for each line end.
#include "platform/richtext/document.h"

#include <string>
#include <vector>

namespace char_runs {

inline std::vector<std::string> runs(const QTextDocument& doc) {
    std::vector<std::string> out;
    QString text, key;
    auto flush = [&] {
        if (!text.isEmpty()) out.push_back((text + QLatin1Char('|') + key).toStdString());
        text.clear();
    };
    for (const richtext::CharInfo& c : richtext::characterWalk(&doc)) {
        const QString k = QStringLiteral("%1|%2|%3%4%5|%6")
                              .arg(c.fontName)
                              .arg(c.size)
                              .arg(c.bold ? "B" : "")
                              .arg(c.italic ? "I" : "")
                              .arg(c.underline ? "U" : "")
                              .arg(c.colour, 6, 16, QLatin1Char('0'));
        if (c.ch == u'\r') {
            flush();
            out.push_back("\\r");
            continue;
        }
        if (k != key) flush();
        key = k;
        text += QChar(c.ch);
    }
    flush();
    return out;
}

}  // namespace char_runs
