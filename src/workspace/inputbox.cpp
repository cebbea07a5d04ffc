/*
 * Builds and runs a fixed-size modal dialog that asks for one line of text. It returns whether OK
 * closed it and writes the entry back through the pointer. The flags choose either an address
 * mask, or a 16-character entry with optional hidden echo and a digits-only validator. Captions
 * are replaced from the language file at language_path() when one exists there. The dialog is then
 * widened to fit its title, centred on the primary screen, and destroyed when the call returns.
 */
#include "inputbox.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>

#include "gui_notifier.h"
#include "model/services.h"
#include "widgets/plain_text.h"

#include <algorithm>

// A function-local static: it is created empty on first use, and every caller that assigns through
// the returned reference changes the one shared path.
QString& language_path() {
    static QString path;
    return path;
}

// The window argument is not used: the dialog has no parent and is placed on the primary screen
// instead. A null text pointer gives an empty entry, and the result is then only the OK or cancel
// answer.
bool input_box(QWidget* /*main*/, const QString& caption, const QString& prompt, int flags, QString* text) {
    QDialog box(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                             Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    box.setObjectName(QStringLiteral("input_box"));
    box.setFixedSize(225, 150);
    box.setWindowTitle(caption);

    QLabel* label = plain_label(&box, prompt);
    label->setObjectName(QStringLiteral("prompt"));
    label->setGeometry(10, 15, 160, 30);

    auto* entry = new QLineEdit(&box);
    entry->setObjectName(QStringLiteral("entry"));
    entry->setGeometry(10, 35, 200, 30);
    if (flags & kInputAddress) {
        // Four groups of up to three digits; Qt spells an optional digit '0'.
        entry->setInputMask(QStringLiteral("000.000.000.000; "));
        entry->setText(text ? *text : QString());
    } else {
        // Only the plain entry gets a length limit; an address is bounded by its mask alone.
        entry->setMaxLength(16);
        entry->setText(text ? *text : QString());
        if (flags & kInputHidden) {
            entry->setEchoMode(QLineEdit::Password);
            entry->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
        }
        // "\\d*" also accepts an empty entry; the validator is parented to the entry, so it goes
        // with it.
        if (flags & kInputDigits)
            entry->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), entry));
    }

    auto* ok = new QPushButton(QStringLiteral("确认"), &box);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setGeometry(20, 70, 80, 40);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), &box);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setGeometry(120, 70, 80, 40);
    QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &box, &QDialog::reject);
    QWidget::setTabOrder(entry, ok);
    QWidget::setTabOrder(ok, cancel);

    // Each lookup falls back to the text already shown, so a key missing from the file leaves that
    // caption as it was. The prompt and caption texts themselves serve as keys.
    if (const auto lang = language_file_at(language_path())) {
        const QString section = QStringLiteral("Message");
        ok->setText(lang->readString(section, QStringLiteral("Ok"), QStringLiteral("Ok")));
        cancel->setText(lang->readString(section, QStringLiteral("Cancel"), QStringLiteral("Cancel")));
        label->setText(lang->readString(section, prompt, prompt));
        box.setWindowTitle(lang->readString(section, caption, caption));
    }

    // As wide as its title bar needs, what it holds kept in the middle.
    const int width = std::max(box.width(), title_room(box));
    // Example: if title_room gives 265, the box becomes 265 wide, shift is (265 - 225) / 2 = 20,
    // and every child moves 20 to the right.
    const int shift = (width - box.width()) / 2;
    box.setFixedSize(width, box.height());
    for (QWidget* w : {static_cast<QWidget*>(label), static_cast<QWidget*>(entry), static_cast<QWidget*>(ok),
                       static_cast<QWidget*>(cancel)})
        w->move(w->x() + shift, w->y());

    if (QScreen* screen = QGuiApplication::primaryScreen())
        box.move(screen->availableGeometry().center() - box.rect().center());
    entry->setFocus();
    if (box.exec() != QDialog::Accepted) return false;
    // With the address mask, displayText keeps the dots and returns unfilled places as the mask's
    // blank character, a space.
    if (text) *text = (flags & kInputAddress) ? entry->displayText() : entry->text();
    return true;
}
