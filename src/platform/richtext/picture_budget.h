#pragma once
// The decoded pictures of every document, in one budget for all of them at
// once (kPictureBudget, stated in the README), whatever holds them: the
// editor, region previews and runs each hold a picture through a PictureHold,
// and those holding the same picture at the same size hold one copy. A
// picture nothing holds any more stays for the next document that asks for
// it (the same document read again, or shown elsewhere) until its room is
// wanted: such pictures go first, the least recently used first; a held one
// never goes. Room set aside for reads under way (PictureRoom) counts until
// the read is in, so that several documents read at once stay within the
// budget together. One document takes at most kDocumentPictureShare, so
// that another one can still be shown beside it.
//
// A picture's own refusal (damaged, past a limit) is remembered by the same
// key, as its reason, so that it is told in the words of the moment.
#include <QImage>
#include <QString>
#include <memory>
#include <vector>

#include "platform/picture/picture_reader.h"

namespace richtext {

constexpr qint64 kPictureBudget = qint64(512) << 20;  // bytes, 4 a pixel
constexpr qint64 kDocumentPictureShare = kPictureBudget / 2;

struct HeldPicture;

// A hold on one decoded picture: copies share it; the picture stays while
// any hold on it lives.
class PictureHold {
public:
    PictureHold() = default;
    const QImage& image() const;  // null for an empty hold
    qint64 bytes() const { return image().sizeInBytes(); }
    explicit operator bool() const { return bool(held_); }
    bool sameAs(const PictureHold& other) const { return held_ == other.held_; }

private:
    friend class HeldPictures;
    std::shared_ptr<HeldPicture> held_;
};

// Room set aside for a read under way; given back when it goes.
class PictureRoom {
public:
    PictureRoom() = default;
    explicit PictureRoom(qint64 bytes);
    qint64 bytes() const;

private:
    std::shared_ptr<qint64> bytes_;
};

class HeldPictures {
public:
    // The picture under `key` (held by the caller from now on); empty when
    // there is none.
    static PictureHold find(const QString& key);
    // Puts the picture in under `key` and holds it; when a picture is there
    // already, that one is held instead. Pictures nothing holds go while the
    // budget is passed.
    static PictureHold put(const QString& key, QImage image);
    // The room left for one holder, whose own holds are `own`, within its
    // share and what the others hold and set aside.
    static qint64 roomFor(const std::vector<const PictureHold*>& own);
    // Whether the picture under `key` is there (the caller does not hold it).
    static bool has(const QString& key);

    // A picture's own refusal under `key`; false when none is remembered.
    static bool refusal(const QString& key, plat::picture_result* out);
    static void rememberRefusal(const QString& key, const plat::picture_result& result);

    // What the budget counts: every picture there, held or not, and the
    // room set aside.
    static qint64 bytes();
    // Of that, the pictures something holds.
    static qint64 heldBytes();
    // Lets go of every picture nothing holds and every refusal (tests).
    static void forget();
};

}  // namespace richtext
