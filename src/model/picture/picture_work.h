#pragma once
// What the picture reader child reads first of a picture: the decoder that
// will take it (chosen as decode_picture_file chooses) and the work its
// headers announce, so that it is refused before decoding when it passes a
// limit and given the CPU time its size asks for when it does not. Each
// frame is judged by its own headers (a TIFF's page, an icon's picture).
// Reads headers only (a GIF's blocks and a progressive JPEG's scans a chunk
// at a time, a TIFF's directories).
#include <QByteArray>
#include <QSize>
#include <QString>

#include "model/picture/picture.h"
#include "platform/picture/picture_limits.h"

struct announced_picture {
    enum class verdict { readable, not_picture, damaged, too_large };
    verdict is = verdict::not_picture;
    plat::picture_work work;    // of the first frame handed over, or of the frame past a limit
    plat::picture_work next;    // the costliest later frame of a read of every frame (else as work)
    int reached = 1;            // frames decoded to have the first one handed over (a GIF's up to it)
    plat::limit_breach breach;  // for too_large
    QString reason;             // English, naming the file
};

// Qt's reader format of a kind ("" for PictureKind::None).
QByteArray qt_format_of(PictureKind kind);

// The file at `path` as decode_picture_file reads it with the decoder of
// `kind`, for frames shown at `shown`: frame `frame` (brought into its
// frames), or with `all_frames` every frame decode_shown_frames hands over;
// `name` stands for it in the reason.
announced_picture announce_picture_file(const QString& path, PictureKind kind, const QSize& shown,
                                        const QString& name, int frame = 0, bool all_frames = false);
// A document's picture, at its own size within maxSide and maxPixels.
announced_picture announce_document_picture(const QByteArray& bytes, int maxSide, qint64 maxPixels);
