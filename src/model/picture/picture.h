#pragma once
// Picture loading for image/text regions: decodes a picture file (one frame of
// a multi-frame picture), scales it to the region's size with the nearest
// source pixel, evens out its brightness and draws it at the target's origin.
//
// load_image_file and for_each_picture_frame decode in the picture reader
// child (platform/picture/picture_reader.h), within its memory and time
// budget; the program receives only the pixels at the size asked for. The
// decoding steps below ("the steps") are what that child runs; the program
// itself never calls them on a picture from outside.
#include <QImage>
#include <QString>
#include <functional>

#include "platform/picture/picture_reader.h"

class QPainter;

// Decoders chosen by the file's extension (compared case-insensitively).
enum class PictureKind { None, Gif, Icon, Tiff, Jpeg, Png, Bitmap };

// The extension is the text from the last '.' of the file name; only ".GIF",
// ".ICO", ".TIF", ".JPG", ".PNG" and ".BMP" select a decoder (".jpeg" and
// ".tiff" do not).
PictureKind picture_kind_for_path(const QString& path);

// Loads the picture at path, decodes frame `frame` of a multi-frame picture
// (for the size shown, see decode_picture_file), resamples it to width x
// height and draws it onto the target at (0, 0).
// Returns -1 when the file does not exist, 0 when nothing could be decoded
// (nothing is drawn then), the number of frames for a ".GIF" file and 0 for
// the other kinds. Callers count 0 as one page. A null target or a size below
// 1 x 1 only decodes and counts. An extension that selects no decoder gives 0
// and draws nothing.
int load_image_file(const QString& path, int frame, QImage* target, int width, int height);
int load_image_file(const QString& path, int frame, QPainter* target, int width, int height);

// Why the last load_image_file or for_each_picture_frame call gave 0 (""
// after a successful load): the reason as the operator reads it, and what
// the reader told besides.
QString picture_last_error();
// How the last read through the reader ended, with the picture's size and
// frames as far as the reader told them (ok when it was not tried).
const plat::picture_result& picture_last_result();

// Hands every frame of the picture at path, in order, to `each`, prepared as
// load_image_file draws it (width x height, brightness evened out; draw it at
// the target's origin). A GIF is read once from its first frame to its last,
// as its frames build on each other, so the cost grows with the frames and
// not with their square. `each` returning false stops the walk. Returns the
// frames handed over (1 for a still picture); -1 when the file does not
// exist; 0 when the extension names no decoder, the target is below 1 x 1 or
// a frame does not decode (frames handed before it are then to be dropped).
// `goes_on`, when given, is asked at least every few hundred milliseconds
// while the child works; false ends it there (0 is returned).
using picture_frame_sink = std::function<bool(int frame, int count, const QImage& ready)>;
int for_each_picture_frame(const QString& path, int width, int height, const picture_frame_sink& each,
                           const std::function<bool()>& goes_on = {});

// ---- the steps, usable on their own ----------------------------------------

struct DecodedPicture {
    QImage image;        // Format_ARGB32, null when decoding failed
    int frameCount = 0;  // frames in the file (1 for single pictures)
};

// Decodes the file, first with the decoder of `kind`, then, when the content
// does not match, with every other decoder (Qt's readers of the picture
// kinds and the PBM/PGM/PPM family, JPEG-2000, Sun raster). A frame outside
// the file's frames is brought into range. Pictures above the size limits,
// and headers that claim more than the file holds or more than its decoder
// can afford (plat::checkPictureHeaders), are refused before decoding, with
// a reason that names the file.
//
// A picture is decoded whole, so that what is drawn from it is the same at
// every size, except a JPEG above full_decode_pixels(): that one is decoded
// at the smallest of libjpeg's scales (n/8) that still gives `shown` (the
// smallest scale when `shown` is empty), which costs what is shown instead
// of what the header announces.
//
// A GIF's frames are read through one reader kept for the file last asked
// for, so that asking for frame N, then N + 1, reads one frame more.
bool decode_picture_file(const QString& path, PictureKind kind, int frame, DecodedPicture* out,
                         QString* error = nullptr, const QSize& shown = QSize());
constexpr qint64 full_decode_pixels() { return qint64(40) * 1000 * 1000; }

// Limits: a decoded picture may not exceed max_picture_side() on either side
// nor max_picture_pixels() in all; a target size above them is refused too.
constexpr int max_picture_side() { return plat::kPictureMaxSide; }
constexpr qint64 max_picture_pixels() { return plat::kPictureMaxPixels; }

// Exactly width x height pixels (ARGB32), each taken from the source pixel
// under the centre of the destination pixel. The source may be of any
// format: only the rows taken are converted, so a large 1-bit picture is
// never held at 4 bytes a pixel.
QImage resample_nearest(const QImage& src, int width, int height);
// The same into *into, whose pixels are reused when it is of that size and
// nothing else holds them (the frames of an animation); false when the
// picture cannot be made.
bool resample_nearest_into(const QImage& src, int width, int height, QImage* into);

// ---- what the picture reader child runs --------------------------------------

// Frame `frame` of the picture file resampled to `shown` (ARGB32, before the
// brightness step), with the file's frame count in *count; false with the
// reason (naming the file) when it cannot be read.
bool decode_shown_frame(const QString& path, int frame, const QSize& shown, QImage* out, int* count,
                        QString* error);
// The same with the decoder of `kind` first (the path's own extension
// chooses in the other forms).
bool decode_shown_frame(const QString& path, PictureKind kind, int frame, const QSize& shown, QImage* out,
                        int* count, QString* error);
// Every frame of the file in order, resampled to `shown`, as
// for_each_picture_frame hands them before the brightness step.
// Each frame handed over lives in one picture, reused for the next.
int decode_shown_frames(const QString& path, const QSize& shown, const picture_frame_sink& each, QString* error);
int decode_shown_frames(const QString& path, PictureKind kind, const QSize& shown, const picture_frame_sink& each,
                        QString* error);
// A picture held in a document: decoded by content with the readers of the
// picture kinds, at its own size (ARGB32), refused beyond the document limits
// or when its headers claim more bytes than there are.
bool decode_document_picture(const QByteArray& bytes, QImage* out, QString* error);
constexpr int max_document_picture_side() { return 16384; }
constexpr qint64 max_document_picture_pixels() { return qint64(64) * 1024 * 1024; }

// Average grey level (0..255) of the picture's colour values.
double picture_mean_grey(const QImage& image);

// Every colour channel value v becomes
//   (v - 128) * (100 + contrast) / 100 + 128 + brightness + 0.5,
// cut toward zero and clamped to 0..255. Alpha stays as it is.
void picture_light(QImage* image, int brightness, int contrast);
int picture_light_value(int v, int brightness, int contrast);

// The brightness that evens out a picture of the given mean grey level:
// (128 - mean) / 4, cut toward zero.
int picture_brightness_for_mean(double mean);
constexpr int picture_contrast() { return 120; }
