#pragma once
// Reading a document's pictures. A document holds its pictures decoded
// within one budget, kDocumentPictureBudget, for all of them together: each
// at its own size when they all fit; else each at the size its document
// shows it, where that is smaller; else all of those that need the most are
// made smaller alike until they fit, and the document says so (drawn, they
// are scaled up again). The bytes stay whole either way, for the writers.
//
// Reads go to the picture reader child, at the size held: off the window's
// thread (PictureReads, as region previews read their pictures) or at once
// (readPictures, for a run that writes play files and waits anyway). What
// was read is shared for a while (up to the budget, the least recently used
// going first) by every document holding the same picture at the same size,
// so the editor, the preview and a run read it once. A picture that cannot be
// read is kept with its reason, never dropped silently; a reason that is not
// the picture's own (out of time, the reader, a stop) is not kept beyond
// the document that met it.
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTextDocument>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/picture/picture_reader.h"
#include "platform/richtext/document.h"

namespace richtext {

constexpr qint64 kDocumentPictureBudget = qint64(256) << 20;  // bytes, 4 a pixel

// A picture still to be read, and the size to hold it at.
struct PictureWant {
    QString name;
    QByteArray bytes;
    QSize natural;
    QSize held;
    bool reduced = false;  // held smaller than it is shown
    int order = 0;         // among the document's pictures, from 1
};

// Plans the document's pictures within the budget; those not read yet that
// were read before at the same size are taken at once; the others are
// returned, in the document's order.
std::vector<PictureWant> picturesToRead(QTextDocument* doc);
// Puts what a read gave into the document (and what is the picture's own
// into the shared reads).
void takePictureRead(QTextDocument* doc, const PictureWant& want, const ReadPicture& read);
// Reads the pictures not read yet, one after another, asking `goes_on`
// between slices of the reads; false when it said no (the pictures not read
// then stay so).
bool readPictures(QTextDocument* doc, const std::function<bool()>& goes_on = {});
// Whether the document still has pictures to read.
bool picturesPending(const QTextDocument* doc);

// "picture N of <document>" in the windows' language (N from 1); without a
// document name, "picture N".
QString documentPictureName(int order, const QString& document);
// For the operator, one line each: every picture of the document that could
// not be read ("picture N of <document>: <reason>"), then, when the budget
// made pictures smaller than shown, how many and why.
QStringList pictureRefusals(const QTextDocument* doc, const QString& document);
// What the operator is told after a file was read into the document: why it
// was read only in part ("<document>: <reason>"; `damage` as taken from the
// document, takeDocumentDamage, so that it is told once), then its
// pictureRefusals.
QStringList documentNotes(const QTextDocument* doc, const QString& document, const QString& damage);

// The picture as the document's budget leaves room for it beside the
// pictures it holds (nearest pixel): as it is when it fits.
QImage fitPictureToBudget(const QTextDocument* doc, QImage picture);

// Forgets the pictures read before (tests).
void forgetPictureReads();

// Reads pictures off the window's thread, at most kMaxRunning at once, and
// puts each into the document (when given and still there) and into the
// shared reads as it comes: pictureIn() follows each, finished() the last,
// from the event loop (never inside start()). Destroying it ends its reads.
class PictureReads : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxRunning = 2;
    PictureReads(QTextDocument* doc, std::vector<PictureWant> wants, QObject* parent = nullptr);
    ~PictureReads() override;
    void start();
    bool running() const { return !done_; }
    // Each picture that could not be read: its place among the document's
    // pictures and the reason.
    const std::map<int, QString>& failures() const { return failures_; }

signals:
    void pictureIn();
    void finished();

private:
    void runNext();
    void jobDone(size_t index);

    QPointer<QTextDocument> doc_;
    std::vector<PictureWant> wants_;
    std::vector<std::unique_ptr<plat::PictureJob>> jobs_;
    std::map<int, QString> failures_;
    size_t next_ = 0;
    int running_ = 0;
    bool done_ = false;
};

}  // namespace richtext
