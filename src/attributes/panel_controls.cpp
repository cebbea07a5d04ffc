/*
 * Implements the shared control-filling helpers. Combos are refilled with their signals blocked,
 * and the previous blocked state is restored afterwards. Captions are found by object name and
 * written to labels, buttons or group boxes. clip_memo cuts a memo's text to a field's limit.
 */
#include "panel_controls.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>

#include "attribute.h"

#include "model/services.h"
#include "platform/gfx/fonts.h"
#include "widgets/plain_text.h"

void set_combo_items(QComboBox* combo, const QStringList& items, int fallback) {
    const int keep = combo->currentIndex();
    // The earlier blocked state is restored afterwards rather than simply cleared.
    const bool blocked = combo->blockSignals(true);
    combo->clear();
    combo->addItems(items);
    // Example: a kept index 5 with a new list of 3 items selects fallback instead.
    combo->setCurrentIndex(keep >= 0 && keep < items.size() ? keep : fallback);
    combo->blockSignals(blocked);
}

void fill_effect_list(QComboBox* combo, attr::effect_list which, const LanguageFile* lang) {
    set_combo_items(combo, attr::effect_items(which, lang), 0);
    // Set after signals are unblocked, so a change from another index raises currentIndexChanged
    // but never activated.
    combo->setCurrentIndex(0);
}

void fill_speed_list(QComboBox* combo, int count, const LanguageFile* lang) {
    set_combo_items(combo, attr::speed_items(count, lang));
}

void fill_font_list(QComboBox* combo) {
    const bool blocked = combo->blockSignals(true);
    combo->clear();
    for (const QString& face : gfx::fontListNames()) {
        combo->addItem(face);
        const int i = combo->count() - 1;
        QFont f(gfx::resolveFamily(face));
        combo->setItemData(i, f, Qt::FontRole);
        combo->setItemData(i, plain_tool_tip(gfx::resolveFamily(face)), Qt::ToolTipRole);
    }
    // No face is selected after a refill; callers pick one with select_text.
    combo->setCurrentIndex(-1);
    combo->blockSignals(blocked);
}

void select_text(QComboBox* combo, const QString& text) {
    combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void apply_caption_rows(QWidget* root, std::span<const caption_row> rows, const LanguageFile& lang) {
    for (const caption_row& r : rows) {
        const QString key = QLatin1String(r.key);
        const QString text = lang.readString(QLatin1String(r.section), key, r.def ? QString::fromUtf8(r.def) : key);
        // A control that is not found, or is of another type, is skipped.
        QWidget* w = root->findChild<QWidget*>(QLatin1String(r.control));
        if (auto* l = qobject_cast<QLabel*>(w))
            l->setText(text);
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            b->setText(text);
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            g->setTitle(text);
    }
}

QString clip_memo(QPlainTextEdit* memo, int limit, TForm3& panel, bool crlf) {
    QString text = memo->toPlainText();
    // Counting happens on the CR LF text, so each line break costs two units.
    if (crlf) text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    if (text.size() <= limit) return text;
    text.truncate(limit);
    // Example: limit 5 with "abcd\nx" becomes "abcd\r\nx", is cut to "abcd\r", and the lone CR is
    // dropped to give "abcd"; a trailing high surrogate is dropped likewise.
    if (text.endsWith(QLatin1Char('\r')) || (!text.isEmpty() && text.back().isHighSurrogate())) text.chop(1);
    // The cut text is put back under the guard, so handlers that check loading ignore the change.
    loading_scope guard(panel);
    memo->setPlainText(crlf ? QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) : text);
    // The cursor goes to the end, where typing was cut.
    memo->moveCursor(QTextCursor::End);
    return text;
}
