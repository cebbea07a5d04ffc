/*
 * Routes the model's logging, message boxes, failure reports, language text, region previews and
 * clock through the hooks held in the ModelServices singleton. Each forwarder falls back when its
 * hook is missing: it does nothing, uses the default text, draws a plain preview or reads the
 * system clock. Language text is read through LanguageFile, which IniLanguageFile implements over
 * an INI file. Two flag initialisers in the anonymous namespace register wording callbacks with
 * the platform during static initialisation, so system reasons and picture errors use the windows'
 * language.
 */
#include "services.h"

#include "Struct.h"
#include "effects_colours.h"
#include "message_text.h"
#include "platform/file_failure.h"
#include "platform/picture/picture_reader.h"
#include "platform/profile.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <algorithm>

IniLanguageFile::IniLanguageFile(const QString& path) : ini_(std::make_unique<plat::IniFile>(path)) {}
IniLanguageFile::~IniLanguageFile() = default;

QString IniLanguageFile::readString(const QString& section, const QString& key, const QString& def) const {
    return ini_->readString(section, key, def);
}

QString IniLanguageFile::fileName() const { return ini_->fileName(); }

std::unique_ptr<IniLanguageFile> language_file_at(const QString& path) {
    // Null for an empty path or one that is not a regular file; language_text_or then uses the
    // program's own text.
    if (path.isEmpty() || !QFileInfo(path).isFile()) return nullptr;
    return std::make_unique<IniLanguageFile>(path);
}

namespace {

// The system's reasons in the language of the windows: the language file's
// text (its English default when the key is missing), else the program's own
// Chinese. A reason the table does not hold is the C library's English text
// (%1) where the windows are English, else its number (%2).
QString reason_in_window_language(int code) {
    const plat::SystemReason* r = plat::find_system_reason(code);
    // The template may hold %1, %2, both or neither. Plain replace tolerates any of these, and
    // replacing %2 first keeps a "%2" inside the English reason from being substituted.
    if (!r)
        return language_text_or(QStringLiteral("Reason"), QStringLiteral("SystemError"), QStringLiteral("%1"),
                                QStringLiteral(u"系统错误 %2"))
            .replace(QLatin1String("%2"), QString::number(code))
            .replace(QLatin1String("%1"), plat::english_reason(code));
    return language_text_or(QStringLiteral("Reason"), QString::fromLatin1(r->key), QString::fromLatin1(r->english),
                            QString::fromUtf8(r->chinese));
}

// Wherever the model is, every failure the platform words follows the windows.
[[maybe_unused]] const bool reasons_follow_the_windows = (plat::set_reason_wording(&reason_in_window_language), true);

QString picture_text_in_window_language(const char* key, const char* english, const char* chinese) {
    return language_text_or(QStringLiteral("Picture"), QString::fromLatin1(key), QString::fromUtf8(english),
                            QString::fromUtf8(chinese));
}

// So are the reasons a picture could not be read for.
[[maybe_unused]] const bool pictures_follow_the_windows =
    (plat::set_picture_wording(&picture_text_in_window_language), true);

}  // namespace

void Notifier::failure_box(const QString& text, const QString& caption) {
    ::log_message(LOG_RED, text);
    message_box(text, caption);
}

ModelServices& services() {
    static ModelServices s;
    return s;
}

// Assigns a default ModelServices to the same static object, dropping every hook while references
// returned by services() stay valid.
void reset_services() { services() = ModelServices(); }

void log_message(plat::WinColor colour, const QString& text) {
    if (services().log) services().log->log_message(colour, text);
}

void message_box(const QString& text, const QString& caption) {
    if (services().notifier) services().notifier->message_box(text, caption);
}

void error_box(const QString& text, const QString& caption) {
    if (services().notifier) services().notifier->error_box(text, caption);
}

void tell_failure(const QString& text, const QString& caption) {
    // Without a notifier the failure still reaches the log as a red line.
    if (services().notifier)
        services().notifier->failure_box(text, caption);
    else
        log_message(LOG_RED, text);
}

bool has_language_file() { return services().language_ini != nullptr; }

QString language_text(const QString& section, const QString& key, const QString& def) {
    const LanguageFile* lang = services().language_ini;
    return lang ? lang->readString(section, key, def) : def;
}

QString language_text_or(const QString& section, const QString& key, const QString& english, const QString& own) {
    return language_text_or(services().language_ini, section, key, english, own);
}

QString language_text_or(const LanguageFile* lang, const QString& section, const QString& key, const QString& english,
                         const QString& own) {
    // With a language file loaded, the English text is the default for a missing key. The own text
    // is used only when no file is loaded.
    return lang ? lang->readString(section, key, english) : own;
}

QString language_text_or(const message_text& text) {
    return language_text_or(QStringLiteral("Message"), QString::fromLatin1(text.key), QString::fromLatin1(text.english),
                            QString::fromUtf16(text.own));
}

void draw_window_preview(window_struct* region) {
    if (!region) return;
    if (services().draw_window_preview) {
        services().draw_window_preview(region);
        return;
    }
    // Until a renderer is wired every file counts as one page, and the panel
    // shows the region's name inside a red outline.
    if ((region->type == REGION_IMAGE_TEXT || region->type == REGION_SUBTITLE) && region->file_count > 0 &&
        region->current_file) {
        file_struct* f = region->current_file;
        f->page_count = 1;
        if (f->current_page > f->page_count) f->current_page = 1;
    }
    RegionPanel* panel = region->region_panel;
    QImage* picture = panel ? panel->picture() : nullptr;
    if (!picture) return;
    // Sizes of 0 or below become 1, so the image is never empty.
    const int w = std::max(1, region->Panel_Width), h = std::max(1, region->Panel_Height);
    *picture = QImage(w, h, QImage::Format_RGB888);
    picture->fill(Qt::black);
    QPainter p(picture);
    p.setPen(Qt::white);
    p.drawText(QRect(1, 1, w - 2, h - 2), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, region->Panel_Name.str());
    p.setPen(Qt::red);
    // Returning to the origin closes the outline along the image's outer pixels.
    p.drawPolyline(QPolygon({{0, 0}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1}, {0, 0}}));
    p.end();
    panel->repaintPicture();
}

QDateTime local_now() {
    // An installed clock replaces the system time for every caller of local_now.
    if (services().now) return services().now();
    return QDateTime::currentDateTime();
}
