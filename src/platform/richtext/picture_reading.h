#pragma once
// Reading a document's pictures. All documents' decoded pictures share one
// budget (picture_budget.h): a document plans its pictures within the room
// it has there (at most kDocumentPictureShare, less what the other
// documents hold and what reads under way set aside): each at its own size
// when they all fit; else each at the size its document shows it, where
// that is smaller; else all of those that need the most are made smaller
// alike until they fit, and the document says so (drawn, they are scaled up
// again). A picture some document holds at the same size already is taken
// from it. The bytes stay whole either way, for the writers.
//
// Reads go to the picture reader child, at the size held: off the window's
// thread (PictureReads, as region previews read their pictures) or at once
// (readPictures, for a run that writes play files and waits anyway). What
// was read stays in the budget for the next document that holds the same
// picture at the same size, so the editor, the preview and a run read it
// once. A picture that cannot be read is kept with its reason, never dropped
// silently; a reason that is not the picture's own (out of time, the reader,
// a stop) is not kept beyond the document that met it, so that the picture
// is read again when shown again.
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTextDocument>
#include <compare>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/picture/picture_reader.h"
#include "platform/richtext/document.h"
#include "platform/richtext/picture_budget.h"

namespace richtext {

// Where a picture stands among the pictures of a document as they came:
// each file read in (or inserted) counts its pictures from 1, every one
// wherever it stands, a repeated one each time, one left out too.
struct PicturePlace {
    int intake = 0;  // the read-in it came with (0: none)
    int number = 0;
    auto operator<=>(const PicturePlace&) const = default;
};

// Starts the count of a file's pictures read into the document; its number.
int beginPictureIntake(QTextDocument* doc);
// The number of the last read-in (0: none yet).
int pictureIntake(const QTextDocument* doc);

// A picture still to be read, and the size to hold it at.
struct PictureWant {
    QString name;
    QByteArray bytes;
    QSize natural;
    QSize held;
    bool reduced = false;  // held smaller than it is shown
    std::vector<PicturePlace> places;
    PictureRoom room;  // set aside in the budget until the read is in
};

// Plans the document's pictures within the room it has; those not read yet
// that some document holds at the planned size, or that were read before at
// it, are taken at once; the others are returned, in the document's order,
// their room set aside.
std::vector<PictureWant> picturesToRead(QTextDocument* doc);
// Puts what a read gave into the document (and into the budget, and the
// picture's own refusal among those remembered); a hold on the picture read.
PictureHold takePictureRead(QTextDocument* doc, const PictureWant& want, const ReadPicture& read);
// Reads the pictures not read yet, one after another, asking `goes_on`
// between slices of the reads; false when it said no (the pictures not read
// then stay so).
bool readPictures(QTextDocument* doc, const std::function<bool()>& goes_on = {});
// Whether the document still has pictures to read.
bool picturesPending(const QTextDocument* doc);
// A read that failed elsewhere (PictureReads without a document): the
// picture of that name stays unread in the document, for that reason.
void notePictureFailure(QTextDocument* doc, const QString& name, const PictureRefusal& why);

// "picture N of <document>" in the windows' language (N from 1); without a
// document name, "picture N".
QString documentPictureName(int number, const QString& document);

// What became of a document's pictures, for the operator: every place whose
// picture could not be read, and how many are held at reduced detail in
// what room. Kept as reasons; lines() puts it into words.
struct PictureReport {
    std::map<PicturePlace, PictureRefusal> refused;
    int reduced = 0;
    qint64 room = 0;  // bytes the reduced pictures had
    // Some picture failed for a reason not its own: shown again, it is read again.
    bool readAgain = false;
    bool empty() const { return refused.empty() && reduced == 0; }
    // One line each, in the windows' language: "picture N of <document>:
    // <reason>", then, when pictures were made smaller, how many and why.
    QStringList lines(const QString& document) const;
};
// The report of the pictures of the read-in `intake` (-1: all of them).
PictureReport pictureReport(const QTextDocument* doc, int intake = -1);
// pictureReport(doc).lines(document).
QStringList pictureRefusals(const QTextDocument* doc, const QString& document);
// What the operator is told after a file was read into the document: why it
// was read only in part ("<document>: <reason>"; `damage` as taken from the
// document, takeDocumentDamage, so that it is told once), then its
// pictureRefusals.
QStringList documentNotes(const QTextDocument* doc, const QString& document, const QString& damage);

// The picture as the document's room in the budget leaves room for it
// beside the pictures it holds (nearest pixel): as it is when it fits. A
// picture added when the room is gone still keeps kPictureBudget / 128.
// *room: the room it had.
QImage fitPictureToBudget(const QTextDocument* doc, QImage picture, qint64* room = nullptr);

// Lets go of the pictures and refusals nothing holds (tests).
void forgetPictureReads();

// Reads pictures off the window's thread, at most kMaxRunning at once, and
// puts each into the document (when given and still there) and into the
// budget as it comes: pictureIn() follows each, finished() the last, from
// the event loop (never inside start()). It holds what it read until it
// goes or lets go. Destroying it ends its reads.
class PictureReads : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxRunning = 2;
    struct Failure {
        QString name;
        std::vector<PicturePlace> places;
        PictureRefusal why;
    };
    PictureReads(QTextDocument* doc, std::vector<PictureWant> wants, QObject* parent = nullptr);
    ~PictureReads() override;
    void start();
    bool running() const { return !done_; }
    // Each picture that could not be read, in the order the reads ended.
    const std::vector<Failure>& failures() const { return failures_; }
    // How many were read smaller than shown, for the budget.
    int reduced() const { return reduced_; }
    // Lets go of what it read without a document: nothing holds that any
    // more but a document that takes it.
    void letGo() { holds_.clear(); }

signals:
    void pictureIn();
    void finished();

private:
    void runNext();
    void jobDone(size_t index);

    QPointer<QTextDocument> doc_;
    std::vector<PictureWant> wants_;
    std::vector<std::unique_ptr<plat::PictureJob>> jobs_;
    std::vector<Failure> failures_;
    std::vector<PictureHold> holds_;
    size_t next_ = 0;
    int running_ = 0;
    int reduced_ = 0;
    bool done_ = false;
};

}  // namespace richtext
