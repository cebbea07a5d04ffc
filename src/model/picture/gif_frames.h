#pragma once
// A GIF's frames read in order. Each frame is drawn over what the frames
// before it left, so frame N is had only by reading frames 0 to N; what is
// read is kept, so that asking for a later frame of the same file reads on
// from there, and the same frame again reads nothing.
#include <QImage>
#include <QImageReader>
#include <QString>
#include <memory>

// The frames of the GIF at path, by its image descriptors up to its trailer
// (0 when it cannot be opened). Qt's reader counts by scanning the file to
// its very end, whatever follows the trailer: a GIF followed by hundreds of
// megabytes costs that much to count.
int gif_frame_count(const QString& path);

class gif_frames {
public:
    // Counts the frames of the GIF at path (gif_frame_count); false when
    // Qt's GIF reader does not take it.
    bool open(const QString& path);
    // Lets go of the file and what was read.
    void close() { open(QString()); }
    int count() const { return count_; }

    // The next frame in order (the first after open), or null when it does
    // not decode (the next call starts from the first again).
    QImage next();
    // Frame `frame` (brought into 0 .. count - 1): reads on from the last
    // frame read when `frame` is not before it, else from the first. When a
    // frame up to it does not decode, the last one before it that does; null
    // when not even the first does.
    QImage frame(int frame);

private:
    QString path_;
    std::unique_ptr<QImageReader> reader_;
    int count_ = 0;
    int read_ = 0;  // frames read so far; `last_` is frame read_ - 1
    QImage last_;
};

// The frame of the GIF at path, through one gif_frames kept for the whole
// run for the file last asked for (while it stays the same file: see
// plat::fileIdentity), so that stepping through a GIF's frames reads each
// once. *count gets its frame count; a null picture when Qt's GIF reader
// does not take it (*count 0) or a frame up to it does not decode.
QImage shared_gif_frame(const QString& path, int frame, int* count);
