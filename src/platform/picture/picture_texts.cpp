// Why a picture was not read, for the operator, in the windows' language.
#include "platform/picture/picture_reader.h"

namespace plat {

namespace {

// Set by set_picture_wording; while it is null, picture_text gives the English wording.
PictureWording g_wording = nullptr;

QString number(qint64 v) { return QString::number(v); }
// What passed a limit rounds up, the limit down: the one stays above the other.
QString megabytesUp(qint64 v) { return QString::number((v + (1 << 20) - 1) >> 20); }
// Truncates, so 1.5 MiB gives 1; megabytesUp above gives 2 for 1 MiB plus one byte, since (1048577
// + 1048575) >> 20 is 2.
QString megabytes(qint64 v) { return QString::number(v >> 20); }
// One decimal place: 2500 ms gives "2.5", 1234 gives "1.2".
QString seconds(int ms) { return QString::number(double(ms) / 1000, 'f', 1); }

// The wording follows which limit the breach names; none, or any kind not listed, falls through to
// the general text at the end.
QString too_large(const picture_result& r) {
    const QString w = number(r.natural.width()), h = number(r.natural.height());
    const limit_breach& b = r.breach;
    switch (b.kind) {
    case picture_limit::side:
        // The multi-argument arg fills %1, %2, %3 in order.
        return picture_text("TooLargeSide", "it is %1 x %2 pixels, more than the %3 pixels a side a picture may have",
                            "它有 %1 x %2 像素,超过一张图片每边最多的 %3 像素")
            .arg(w, h, number(b.limit));
    case picture_limit::pixels:
        return picture_text("TooLargePixels",
                            "it is %1 x %2 pixels, %3 in all, more than the %4 pixels a picture may have",
                            "它有 %1 x %2 像素,共 %3 像素,超过一张图片最多的 %4 像素")
            .arg(w, h, number(b.announced), number(b.limit));
    case picture_limit::bytes:
        return picture_text("TooLargeBytes",
                            "it is %1 x %2 pixels and takes %3 MB decoded, more than the %4 MB a picture may take",
                            "它有 %1 x %2 像素,解码后占 %3 MB,超过一张图片最多的 %4 MB")
            .arg(w, h, megabytesUp(b.announced), megabytes(b.limit));
    case picture_limit::frames:
        return picture_text("TooManyFrames", "it has %1 frames, more than the %2 frames a picture may have",
                            "它有 %1 帧,超过一张图片最多的 %2 帧")
            .arg(number(b.announced), number(b.limit));
    case picture_limit::composed:
        // The frame count comes from the result's count, not from the breach.
        return picture_text("TooLargeAnimation",
                            "it has %1 frames of %2 x %3 pixels, %4 pixels to compose, more than the %5 an "
                            "animation may have",
                            "它有 %1 帧 %2 x %3 像素,共需合成 %4 像素,超过一个动画最多的 %5 像素")
            .arg(number(r.count), w, h, number(b.announced), number(b.limit));
    case picture_limit::coefficients:
        return picture_text("TooLargeProgressive",
                            "it is a progressive JPEG of %1 x %2 pixels whose decoding keeps %3 MB, more than the %4 "
                            "MB allowed",
                            "它是 %1 x %2 像素的渐进式 JPEG,解码需保留 %3 MB,超过允许的 %4 MB")
            .arg(w, h, megabytesUp(b.announced), megabytes(b.limit));
    case picture_limit::scan_blocks:
        return picture_text("TooManyScans",
                            "it is a progressive JPEG of %1 x %2 pixels whose scans go over %3 blocks, more than "
                            "the %4 allowed",
                            "它是 %1 x %2 像素的渐进式 JPEG,其扫描需处理 %3 个块,超过允许的 %4 个")
            .arg(w, h, number(b.announced), number(b.limit));
    case picture_limit::none:
        break;
    }
    return picture_text("TooLarge", "it is larger than a picture may be", "它超过了一张图片的大小上限");
}

}  // namespace

void set_picture_wording(PictureWording wording) { g_wording = wording; }

// The Chinese text reaches only the hook; without one, the English is returned as UTF-8.
QString picture_text(const char* key, const char* english, const char* chinese) {
    return g_wording ? g_wording(key, english, chinese) : QString::fromUtf8(english);
}

// True just for the five statuses that match reply_status, the child's own verdict on the picture;
// the others are about the reader process.
bool picture_result::pictures_own() const {
    switch (status) {
    case picture_status::ok:
    case picture_status::refused:
    case picture_status::out_of_memory:
    case picture_status::too_large:
    case picture_status::damaged:
        return true;
    default:
        return false;
    }
}

// ok gives an empty string; failed, and any status not listed, gives the ReaderFailed text after
// the switch.
QString picture_reason(const picture_result& r) {
    switch (r.status) {
    case picture_status::ok:
        return QString();
    case picture_status::refused:
        return picture_text("NotPicture", "not a picture that can be read", "不是可以读取的图片");
    case picture_status::damaged:
        return picture_text("Damaged", "the picture is damaged: its data does not decode", "图片已损坏,其数据无法解码");
    case picture_status::too_large:
        return too_large(r);
    case picture_status::out_of_memory:
        return picture_text("OutOfMemory", "reading it needs more than the 500 MB a picture may take",
                            "读取它需要超过一张图片可用的 500 MB 内存");
    case picture_status::out_of_time:
        // cpu_time picks the CPU wording over the elapsed-time one; both show limit_ms in seconds.
        if (r.cpu_time)
            return picture_text("OutOfTime",
                                "reading it takes more than the %1 seconds of CPU time a picture of its size may take",
                                "读取它超过了这样大小的图片可用的 %1 秒 CPU 时间")
                .arg(seconds(r.limit_ms));
        return picture_text("OutOfWallTime",
                            "reading it takes longer than the %1 seconds a picture of its size may take",
                            "读取它超过了这样大小的图片可用的 %1 秒")
            .arg(seconds(r.limit_ms));
    case picture_status::stopped:
        return picture_text("Stopped", "reading was stopped", "读取已停止");
    case picture_status::reader_missing:
        return picture_text("ReaderMissing", "the picture reader %1 cannot be started", "无法启动图片读取程序 %1")
            .arg(r.reader);
    case picture_status::stalled:
        return picture_text("ReaderStalled", "the picture reader %1 stopped making progress",
                            "图片读取程序 %1 停止了工作")
            .arg(r.reader);
    case picture_status::failed:
        break;
    }
    return picture_text("ReaderFailed", "the picture reader %1 ended without an answer", "图片读取程序 %1 没有给出结果")
        .arg(r.reader);
}

// For an ok result this yields the name, a colon and a space, with nothing after.
QString picture_failure_text(const QString& name, const picture_result& r) {
    return QStringLiteral("%1: %2").arg(name, picture_reason(r));
}

}  // namespace plat
