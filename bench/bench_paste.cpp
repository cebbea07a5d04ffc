// deps: platform_richtext platform_gfx platform
// Pastes as a browser, a word processor and a terminal put them on the
// clipboard, made fit for the subtitle box and for the text editor and
// inserted at the caret. The HTML and the RTF carry the 93-byte PNG whose
// text chunk claims 2 GB (as "data:" and "file:" pictures); they should
// cost about what the same text pasted plainly costs (the editor also
// decodes the sound GIF that comes with them). peak_rss_MiB is the
// program's largest resident size so far (this program runs nothing else).
// BM_PasteText pastes a terminal's plain text as long as the box takes
// (8192 characters into the subtitle, 1,048,576 into the editor) and 50 MB,
// which is refused; its peak_MiB is the largest resident size while that
// case ran (the kernel's peak is reset before it).
#include "platform/richtext/paste.h"
#include "platform/richtext/text_document.h"
#include "platform/richtext/text_limits.h"

#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

QByteArray fixtureBytes(const char* name) {
    QFile f(QStringLiteral(LED_SOURCE_DIR "/tests/fixtures/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QString& text() {
    static const QString t = QString(QStringLiteral(u"今日新闻 Breaking: LED screens shine bright tonight. ")).repeated(20);
    return t;
}

enum Kind { BrowserHtml, WordRtf, TerminalText };

std::unique_ptr<QMimeData> clipboard(Kind kind, const QString& badFile) {
    auto data = std::make_unique<QMimeData>();
    const QByteArray bad = fixtureBytes("bad-inputs/png-text-chunk-claims-2gb.png");
    switch (kind) {
    case BrowserHtml:
        data->setHtml(QStringLiteral("<meta charset=\"utf-8\"><p style=\"font-family: 'Segoe UI', Arial, sans-serif; "
                                     "font-size: 16px; color: rgb(51, 51, 51)\">%1<img src=\"data:image/png;base64,%2\">"
                                     "<img src=\"%3\"><img src=\"data:image/gif;base64,%4\"></p>")
                          .arg(text().toHtmlEscaped(), QString::fromLatin1(bad.toBase64()),
                               QUrl::fromLocalFile(badFile).toString(), QString::fromLatin1(fixtureBytes("picture/three_frames.gif").toBase64())));
        break;
    case WordRtf:
        data->setData(QStringLiteral("text/rtf"), fixtureBytes("bad-inputs/rtf-picture-text-chunk-claims-1gb.rtf"));
        break;
    case TerminalText:
        data->setText(text());
        break;
    }
    return data;
}

void BM_Paste(benchmark::State& state) {
    QTemporaryDir dir;
    const QString badFile = dir.filePath(QStringLiteral("bad.png"));
    QFile out(badFile);
    if (!out.open(QIODevice::WriteOnly) || out.write(fixtureBytes("bad-inputs/png-text-chunk-claims-2gb.png")) != 93) {
        state.SkipWithError("cannot write the picture file");
        return;
    }
    out.close();
    const auto data = clipboard(Kind(state.range(0)), badFile);
    richtext::PasteRules rules;
    rules.target = state.range(1) ? richtext::PasteTarget::Editor : richtext::PasteTarget::Subtitle;
    rules.palette = {0x0000FF, 0x00FF00, 0x00FFFF};
    for (auto _ : state) {
        richtext::TextDocument box;
        richtext::setupDocument(&box);
        QTextCursor caret(&box);
        if (const auto pasted = richtext::pastedDocument(*data, rules)) richtext::insertDocument(caret, *pasted);
        benchmark::DoNotOptimize(box.characterCount());
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MiB"] = double(usage.ru_maxrss) / 1024;
}
BENCHMARK(BM_Paste)
    ->ArgNames({"kind", "editor"})
    ->ArgsProduct({{BrowserHtml, WordRtf, TerminalText}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// The peak resident size from here on: the kernel's high-water mark is reset.
void resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

double peakMiB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

enum TextSize { AtTheLimit, FiftyMegabytes };

void BM_PasteText(benchmark::State& state) {
    const bool editor = state.range(1);
    const qsizetype limit = editor ? richtext::kMaxDocumentCharacters : richtext::kMaxSubtitleCharacters;
    // Lines of 80 characters, as a log or a listing gives them.
    const QString line = QString(79, QChar(u'字')) + QLatin1Char('\n');
    const qsizetype length = state.range(0) == AtTheLimit ? limit : qsizetype(50) << 20;
    QString text = line.repeated(length / line.size() + 1);
    text.truncate(length);
    auto data = std::make_unique<QMimeData>();
    data->setText(text);
    text.clear();
    richtext::PasteRules rules;
    rules.target = editor ? richtext::PasteTarget::Editor : richtext::PasteTarget::Subtitle;
    rules.palette = {0x0000FF, 0x00FF00, 0x00FFFF};
    rules.maxCharacters = limit;
    resetPeak();
    for (auto _ : state) {
        richtext::TextDocument box;
        richtext::setupDocument(&box);
        QTextCursor caret(&box);
        QString refusal;
        if (const auto pasted = richtext::pastedDocument(*data, rules, &refusal)) richtext::insertDocument(caret, *pasted);
        if ((state.range(0) == AtTheLimit) != refusal.isEmpty()) state.SkipWithError("refused at the limit, or taken past it");
        benchmark::DoNotOptimize(box.characterCount());
    }
    state.counters["peak_MiB"] = peakMiB();
}
BENCHMARK(BM_PasteText)
    ->ArgNames({"size", "editor"})
    ->ArgsProduct({{AtTheLimit, FiftyMegabytes}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
