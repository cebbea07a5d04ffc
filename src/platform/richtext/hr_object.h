#pragma once
// The object handlers of this layer's documents (internal to it): the
// horizontal lines, and the pictures as the paginator draws them.
#include <QObject>
#include <QTextObjectInterface>

namespace richtext {

class HorizontalLineHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    using QObject::QObject;
    QSizeF intrinsicSize(QTextDocument* doc, int posInDocument, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int posInDocument,
                    const QTextFormat& format) override;
};

// Wraps the layout's own picture handler: while the paginator draws the text
// `shift` rows lower, pictures are still drawn where the layout puts them.
class PictureHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    PictureHandler(QTextObjectInterface* inner, QObject* parent) : QObject(parent), inner_(inner) {}
    QSizeF intrinsicSize(QTextDocument* doc, int posInDocument, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int posInDocument,
                    const QTextFormat& format) override;

    int shift = 0;

private:
    QTextObjectInterface* inner_;
};

}  // namespace richtext
