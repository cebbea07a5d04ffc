#include "widgets/plain_text.h"

#include <QLabel>
#include <QTextDocument>

QLabel* plain_label(QWidget* parent, const QString& text) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

QString plain_tool_tip(const QString& text) {
    // Spaces kept as they are, as a plain tool tip keeps them.
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpacePre) : text;
}

QString plain_window_title(const QString& text) {
    QString title = text;
    return title.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
}
