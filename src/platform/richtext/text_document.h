#pragma once
// The document class of every text box and work document here. Qt's own
// document fetches what a picture or background names by itself (a "data:"
// payload, a local file, a path relative to the working folder) and hands the
// bytes to every image plugin, with none of our checks: a 93-byte PNG pasted
// as HTML took 2 GB. This one loads nothing: a picture shows only when it was
// added with its checked bytes (addPicture) and read; any other name stays
// empty.
#include <QTextDocument>

namespace richtext {

class TextDocument : public QTextDocument {
    Q_OBJECT
public:
    explicit TextDocument(QObject* parent = nullptr);

protected:
    QVariant loadResource(int type, const QUrl& name) override;
};

}  // namespace richtext
