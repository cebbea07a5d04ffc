#pragma once
// What the rich-text targets do with a document they could read: lay it out
// and draw its first and last pages as the renderer would, walk its
// characters, write it in both formats and read each back.
#include <QTextDocument>

namespace fuzz {
void exerciseDocument(QTextDocument* doc);
}
