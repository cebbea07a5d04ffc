// What the program and a picture reader child say to each other: the
// records as built by hand, and every length and count held to its limit by
// the side that reads it.
#include <QImage>
#include <gtest/gtest.h>

#include "platform/picture/picture_reply.h"
#include "test_support.h"

using testsupport::hex;

namespace {

// A file request whose every field differs from the decoder's defaults, so a field dropped or
// swapped on the way shows up in the round trip below.
plat::request_record fileRequest() {
    plat::request_record q;
    q.id = 7;
    q.frame = 2;
    q.shown = QSize(256, 128);
    q.maxSide = 16384;
    // 64 << 20 is 67108864 pixels, the "64 Mi" of the hand-built layout.
    q.maxPixels = 64 << 20;
    q.cpuMs = 2000;
    // The path's length is counted in UTF-8 bytes, not characters: "/p/" is 3, the one Chinese
    // character is 3 and ".gif" is 4, which gives the 10 that pathBytes must report.
    q.path = QStringLiteral("/p/图.gif");
    return q;
}

}  // namespace

TEST(PictureReply, RecordsAreTheBytesBuiltByHand) {
    // 'Q', id 7, frame 2, flags 0, 256 x 128, side 16384, pixels 64 Mi,
    // 2000 ms, a path of 10 bytes (UTF-8), no data.
    const QByteArray request = hex("51 07000000 02000000 00000000 00010000 80000000 00400000 00000004 D0070000"
                                   " 0A000000 00000000") +
                               QByteArray("/p/\xE5\x9B\xBE.gif");
    // The encoder must give exactly the hand-built bytes, so any change to field order, width or
    // byte order fails here first.
    EXPECT_EQ(plat::encodeRequest(fileRequest()), request);
    plat::request_record back;
    qint32 pathBytes = -1, dataBytes = -1;
    // Only the fixed-size head is decoded; the path and data lengths come back separately so the
    // caller knows how many more bytes to read after it.
    ASSERT_TRUE(plat::decodeRequestHead(request.constData(), &back, &pathBytes, &dataBytes));
    EXPECT_EQ(back.id, 7);
    EXPECT_EQ(back.frame, 2);
    // Flags 0 in the head leave both all_frames and document false.
    EXPECT_FALSE(back.all_frames);
    EXPECT_FALSE(back.document);
    EXPECT_EQ(back.shown, QSize(256, 128));
    EXPECT_EQ(back.maxSide, 16384);
    EXPECT_EQ(back.maxPixels, 64 << 20);
    EXPECT_EQ(back.cpuMs, 2000);
    EXPECT_EQ(pathBytes, 10);
    EXPECT_EQ(dataBytes, 0);

    // A document's picture: flags 2, its bytes after an empty path.
    plat::request_record doc;
    // A document request carries its picture in data and no path; the shown size stays at its
    // default.
    doc.id = 1;
    doc.document = true;
    doc.maxSide = 100;
    doc.maxPixels = 1000;
    doc.cpuMs = 1;
    doc.data = "PNG";
    EXPECT_EQ(plat::encodeRequest(doc), hex("51 01000000 00000000 02000000 00000000 00000000 64000000 E8030000 01000000"
                                            " 00000000 03000000 504E47"));

    // The hello's argument is read back by reply_reader::idleKb(), as the byte-at-a-time reply
    // below checks with 1000.
    EXPECT_EQ(plat::encodeHello(77140), hex("48 03000000 542D0100"));
    // 6000 x 4000 in one frame, 1500 ms of CPU for it and for any next.
    EXPECT_EQ(plat::encodeAnnounce(QSize(6000, 4000), 1, 1500, 1500),
              hex("41 70170000 A00F0000 01000000 DC050000 DC050000"));
    EXPECT_EQ(plat::encodeEndRecord(7, plat::reply_status::refused, 3, QSize(5, 6), QStringLiteral("no")),
              hex("45 07000000 01000000 03000000 05000000 06000000 00000000 0000000000000000 0000000000000000"
                  " 02000000 6E6F"));
    // Too large: 40000 pixels a side against the limit of 32768.
    EXPECT_EQ(plat::encodeEndRecord(7, plat::reply_status::too_large, 1, QSize(40000, 10), QString(),
                                    {plat::picture_limit::side, 40000, 32768}),
              hex("45 07000000 03000000 01000000 409C0000 0A000000 01000000 409C000000000000 0080000000000000"
                  " 00000000"));
    // Format_ARGB32 keeps pixels unpremultiplied, so a half-transparent pixel must reach the frame
    // record with the value it was set to.
    QImage one(1, 1, QImage::Format_ARGB32);
    one.setPixel(0, 0, 0x80102030u);
    EXPECT_EQ(plat::encodeFrameRecord(1, 3, one), hex("46 01000000 03000000 01000000 01000000 30201080"));
}

// Every request check is held on both sides: encodeRequest refuses to build a bad record, and
// decodeRequestHead refuses a bad head that arrives anyway.
TEST(PictureReply, EveryLengthAndCountIsHeldToItsLimit) {
    // Requests the program does not send and the child does not take.
    const struct {
        const char* name;
        // The lambdas capture nothing, so each converts to this plain function pointer.
        void (*change)(plat::request_record&);
    } requests[] = {
        {"negative frame", [](plat::request_record& q) { q.frame = -1; }},
        {"wider than a request may ask", [](plat::request_record& q) { q.shown = QSize(65536, 1); }},
        {"negative CPU time", [](plat::request_record& q) { q.cpuMs = -1; }},
        {"more than an hour of CPU", [](plat::request_record& q) { q.cpuMs = plat::kMaxRequestCpuMs + 1; }},
        {"a path too long", [](plat::request_record& q) { q.path = QString(plat::kMaxRequestPathBytes + 1, 'a'); }},
        {"a path and data", [](plat::request_record& q) { q.data = "x"; q.document = true; }},
        {"a document without data but a path", [](plat::request_record& q) { q.document = true; }},
    };
    for (const auto& c : requests) {
        SCOPED_TRACE(c.name);
        plat::request_record q = fileRequest();
        c.change(q);
        // An empty result is the encoder's refusal; the caller then sends nothing rather than a
        // truncated record.
        EXPECT_TRUE(plat::encodeRequest(q).isEmpty());
    }
    // One valid encoding, whose head is patched per case so that each case breaks exactly one
    // rule.
    const QByteArray good = plat::encodeRequest(fileRequest());
    const struct {
        const char* name;
        int at;  // byte of the head changed
        QByteArray to;
    } heads[] = {
        {"not a request", 0, "R"},
        {"unknown flags", 9, hex("04000000")},
        {"a path longer than the limit", 33, hex("01000100")},
        {"data beyond the limit", 37, hex("01000020")},
        {"negative data", 37, hex("FFFFFFFF")},
        {"a picture file with data", 37, hex("01000000")},
        {"a document with a path", 9, hex("02000000")},
        {"no side", 21, hex("00000000")},
    };
    for (const auto& c : heads) {
        SCOPED_TRACE(c.name);
        // Each replacement has as many bytes as the bytes it overwrites, so the head keeps
        // kRequestHeadBytes and only the chosen field changes.
        QByteArray head = good.left(plat::kRequestHeadBytes);
        head.replace(c.at, c.to.size(), c.to);
        plat::request_record q;
        qint32 pathBytes = 0, dataBytes = 0;
        EXPECT_FALSE(plat::decodeRequestHead(head.constData(), &q, &pathBytes, &dataBytes));
    }

    // Replies that do not fit what was asked: nothing more is read.
    QImage frame(2, 1, QImage::Format_ARGB32);
    frame.fill(0xFF00FF00u);
    QImage other(3, 1, QImage::Format_ARGB32);
    other.fill(0);
    const QByteArray hello = plat::encodeHello(1000);
    // Id 9 is the id each reader below expects, so this end is acceptable and an end with id 8 is
    // not.
    const QByteArray end = plat::encodeEndRecord(9, plat::reply_status::ok, 1, QSize(), QString());
    const struct {
        const char* name;
        QByteArray bytes;
        bool hello, all;
    } replies[] = {
        {"no hello", plat::encodeFrameRecord(0, 1, frame) + end, true, false},
        {"another protocol", hex("48 02000000 00000000") + end, true, false},
        {"a second hello", hello + hello + end, true, false},
        {"a frame of another size", plat::encodeFrameRecord(0, 1, other) + end, false, false},
        {"two frames when one was asked", plat::encodeFrameRecord(0, 2, frame) + plat::encodeFrameRecord(1, 2, frame),
         false, false},
        {"frames out of order", plat::encodeFrameRecord(1, 2, frame) + plat::encodeFrameRecord(0, 2, frame), false,
         true},
        {"more frames than counted", plat::encodeFrameRecord(0, 1, frame) + plat::encodeFrameRecord(1, 1, frame), false,
         true},
        {"a frame count past the limit", plat::encodeFrameRecord(0, plat::kMaxReplyFrames + 1, frame), false, true},
        {"the end of another request", plat::encodeEndRecord(8, plat::reply_status::ok, 0, QSize(), QString()), false,
         false},
        {"an unknown status",
         hex("45 09000000 05000000 00000000 00000000 00000000 00000000 0000000000000000 0000000000000000 00000000"),
         false, false},
        {"an unknown limit",
         hex("45 09000000 03000000 00000000 00000000 00000000 08000000 0000000000000000 0000000000000000 00000000"),
         false, false},
        {"a reason past the limit",
         hex("45 09000000 01000000 00000000 00000000 00000000 00000000 0000000000000000 0000000000000000 01200000"),
         false, false},
        {"two announces", plat::encodeAnnounce(QSize(2, 1), 1, 10, 10) + plat::encodeAnnounce(QSize(2, 1), 1, 10, 10),
         false, false},
        {"an announce after a frame",
         plat::encodeFrameRecord(0, 2, frame) + plat::encodeAnnounce(QSize(2, 1), 2, 10, 10), false, true},
        {"an announce without CPU time", plat::encodeAnnounce(QSize(2, 1), 1, 0, 10), false, false},
        {"an unknown record", "Z", false, false},
    };
    for (const auto& c : replies) {
        SCOPED_TRACE(c.name);
        // The hello flag says a hello must come first, and the last flag allows more than one
        // frame.
        plat::reply_reader reader(QSize(2, 1), 10, 100, 9, c.hello, c.all);
        plat::reply_reader::step s = reader.read(c.bytes);
        // A frame or announce step returns before the rest of the buffered bytes are parsed, so
        // read() without input is called again, up to three times, until the bad record is
        // reached.
        for (int i = 0; i < 3 && (s == plat::reply_reader::step::frame || s == plat::reply_reader::step::announce); ++i)
            s = reader.read();
        EXPECT_EQ(s, plat::reply_reader::step::bad);
        // Once bad, the reader stays bad: even a well-formed end for this request is refused.
        EXPECT_EQ(reader.read(end), plat::reply_reader::step::bad);
    }
    // And one that does, a byte at a time.
    plat::reply_reader reader(QSize(2, 1), 10, 100, 9, true, true);
    // The announce names 4 x 2 while the frames are 2 x 1, the size the reader was built for; the
    // announced size is only recorded, and the frames are checked against the request.
    const QByteArray reply = hello + plat::encodeAnnounce(QSize(4, 2), 2, 300, 200) + plat::encodeFrameRecord(0, 2, frame) +
                             plat::encodeFrameRecord(1, 2, frame) +
                             plat::encodeEndRecord(9, plat::reply_status::ok, 2, QSize(4, 2), QString());
    int frames = 0, announced = 0;
    plat::reply_reader::step s = plat::reply_reader::step::more;
    for (char byte : reply) {
        s = reader.read(QByteArray(1, byte));
        ASSERT_NE(s, plat::reply_reader::step::bad);
        // Each frame must be taken as soon as it is reported, before more bytes are read.
        if (s == plat::reply_reader::step::frame) {
            EXPECT_EQ(reader.takeFrame(), frame);
            ++frames;
        }
        // The bool adds 0 or 1, counting announce steps.
        announced += s == plat::reply_reader::step::announce;
    }
    EXPECT_EQ(s, plat::reply_reader::step::end);
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(reader.announcedSize(), QSize(4, 2));
    // The announce's two CPU times come back separately: 300 for the first frame, 200 for each one
    // after it.
    EXPECT_EQ(reader.firstCpuMs(), 300);
    EXPECT_EQ(reader.nextCpuMs(), 200);
    EXPECT_EQ(reader.idleKb(), 1000);
    // natural() is the size from the end record, not from a frame.
    EXPECT_EQ(reader.natural(), QSize(4, 2));
}

// A byte after the end record is told the same whether it comes with the
// end or in a later read: the reply stands as it ended, and the reader
// notes that its child talked past it.
TEST(PictureReply, BytesAfterTheEndAreToldAlikeInTheSameReadAndInALaterOne) {
    // A frame and an end with a reason of "r", so that status and reason can be checked after the
    // stray byte as well.
    QImage frame(2, 1, QImage::Format_ARGB32);
    frame.fill(0xFF0000FFu);
    const QByteArray reply = plat::encodeFrameRecord(0, 1, frame) +
                             plat::encodeEndRecord(9, plat::reply_status::ok, 1, QSize(2, 1), QStringLiteral("r"));
    for (const bool same : {true, false}) {
        SCOPED_TRACE(same ? "same read" : "later read");
        plat::reply_reader reader(QSize(2, 1), 10, 100, 9, false, false);
        // In the same read the "x" stays buffered behind the end; the first step is still the
        // frame.
        ASSERT_EQ(reader.read(same ? reply + "x" : reply), plat::reply_reader::step::frame);
        EXPECT_EQ(reader.takeFrame(), frame);
        ASSERT_EQ(reader.read(), plat::reply_reader::step::end);
        if (!same) {
            // Before the stray byte comes, nothing is flagged.
            EXPECT_FALSE(reader.trailing());
            // A byte after the end still returns end rather than bad: the reply that ended stands.
            EXPECT_EQ(reader.read("x"), plat::reply_reader::step::end);
        }
        // Both ways leave trailing() set, which the caller can check before handing this child
        // another request.
        EXPECT_TRUE(reader.trailing());
        EXPECT_EQ(reader.status(), plat::reply_status::ok);
        EXPECT_EQ(reader.reason(), QStringLiteral("r"));
    }
}
