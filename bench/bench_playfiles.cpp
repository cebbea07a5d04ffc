// deps: render model model_borders platform platform_richtext
// Writes every program file, item and bundle of a 12-program screen: each
// program with a program border, spoken text and three regions (dynamic text
// with its own border, dynamic drawing, festival). And what Send writes for
// a project of 100 ordinary pictures: 10 programs, each an image/text region
// of 8 picture files and a document holding 2 pictures.
#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <benchmark/benchmark.h>

#include "screen_bundles.h"

#include "model/Struct.h"
#include "model/borders/borders.h"
#include "model/services.h"
#include "model/list_ops.h"
#include "platform/apppaths.h"
#include "platform/richtext/document.h"
#include "platform/richtext/rvt.h"
#include "render/generation.h"

namespace {

// Builds twelve programs, each given a program border, spoken text and three regions; each setting
// is written through the program or region the add call has just left current.
void build_screen() {
    screen_struct* screen = bench::fresh_screen(256, 64, 2, 12, 3);
    for (int k = 0; k < 12; ++k) {
        add_program(screen);
        program_struct* p = screen->play_list->current_program;
        p->Frame = 1;
        p->Frame_Mode = 2;
        // Style k gives each of the twelve programs a different border style, 0 to 11; the width
        // stored is that of the pattern built into the program's frame_pattern.
        p->Frame_Style = u8(k);
        p->Frame_Width = u8(borders::build_frame_pattern(2, k, 3, p->frame_pattern).width);
        p->tts.TTS_Enable = 1;
        p->tts.TTS_Text = QStringLiteral("欢迎光临,本店今日全场八折优惠。").repeated(4);

        // Region i sits at left i * 80, so the three 80 x 48 regions start at 0, 80 and 160 along
        // the top of the 256-wide screen.
        const int types[3] = {REGION_DYNAMIC_FONT, REGION_DYNAMIC_DRAWING, REGION_FESTIVAL};
        for (int i = 0; i < 3; ++i) {
            add_window(screen, types[i]);
            window_struct* r = p->current_region;
            r->Panel_Left = i * 80;
            r->Panel_Top = 0;
            r->Panel_Width = 80;
            r->Panel_Height = 48;
            // Only the dynamic text region gets its own border, text and number; the drawing and
            // festival regions keep what add_window gave them.
            if (i == 0) {
                r->Panel_Frame = u8(borders::build_frame_pattern(1, k, 1, r->frame_pattern).width);
                // For k = 3 this is "动态文字 3" repeated ten times.
                r->Def_Txt() = QStringLiteral("动态文字 %1").arg(k).repeated(10);
                r->Win_NO() = QString::number(k);
            }
        }
    }
}

void BM_WriteScreenBundles(benchmark::State& state) { bench::run_screen_bundles(state, build_screen, 12); }
BENCHMARK(BM_WriteScreenBundles)->Unit(benchmark::kMillisecond);

// Each channel wraps at 256: for x = 40 and seed 0, red is 280 & 255 = 24. The seed shifts red and
// green, so pictures with different seeds differ.
QImage photo(int w, int h, int seed) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb((x * 7 + seed) & 255, (y * 3 + seed) & 255, (x + y) & 255));
    return img;
}

void build_picture_screen() {
    screen_struct* screen = bench::fresh_screen(256, 64, 2, 10, 1);
    const QString folder = plat::programFolder();
    // Formats cycle with i % 4, so each program's eight pictures hold each format twice.
    static const char* const formats[] = {"png", "jpg", "bmp", "tif"};
    for (int k = 0; k < 10; ++k) {
        add_program(screen);
        add_window(screen, REGION_IMAGE_TEXT);
        window_struct* r = screen->play_list->current_program->current_region;
        r->Panel_Left = 0;
        r->Panel_Top = 0;
        r->Panel_Width = 128;
        r->Panel_Height = 64;
        for (int i = 0; i < 8; ++i) {
            const char* format = formats[i % 4];
            // For k = 2 and i = 5 the name is p2_5.jpg, since 5 % 4 picks the second format.
            const QString file = folder + QStringLiteral("p%1_%2.%3").arg(k).arg(i).arg(QLatin1String(format));
            QImageWriter(file, format).write(photo(320, 200, k * 8 + i));
            add_file(screen, file);
        }
        QTextDocument doc;
        richtext::setupDocument(&doc);
        QTextCursor c(&doc);
        // Two 60 x 20 PNG pictures, seeded k * 2 + i, go into the document.
        for (int i = 0; i < 2; ++i) {
            QByteArray png;
            QBuffer buf(&png);
            buf.open(QIODevice::WriteOnly);
            photo(60, 20, k * 2 + i).save(&buf, "PNG");
            richtext::insertPicture(c, png);
        }
        // The document is saved beside the pictures and added as the region's ninth file.
        const QString document = folder + QStringLiteral("d%1.rvt").arg(k);
        richtext::saveRvtFile(&doc, document);
        add_file(screen, document);
    }
}

void BM_WritePictureBundles(benchmark::State& state) { bench::run_screen_bundles(state, build_picture_screen, 10); }
BENCHMARK(BM_WritePictureBundles)->Unit(benchmark::kMillisecond);

}  // namespace
