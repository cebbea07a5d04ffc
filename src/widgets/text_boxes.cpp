#include "widgets/text_boxes.h"

#include <QMimeData>

namespace {

bool holds_anything(const QMimeData* source) { return source && !source->formats().isEmpty(); }

}  // namespace

void text_box::insertFromMimeData(const QMimeData* source) {
    if (holds_anything(source)) QTextEdit::insertFromMimeData(source);
}

void plain_text_box::insertFromMimeData(const QMimeData* source) {
    if (holds_anything(source)) QPlainTextEdit::insertFromMimeData(source);
}
