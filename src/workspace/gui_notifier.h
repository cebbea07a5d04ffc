#pragma once
// Message boxes and the input box on screen.
#include "model/services.h"

class QWidget;

class gui_notifier : public Notifier {
public:
    explicit gui_notifier(QWidget* owner = nullptr) : owner_(owner) {}
    void set_owner(QWidget* owner) { owner_ = owner; }
    void message_box(const QString& text, const QString& caption = QString()) override;
    void error_box(const QString& text, const QString& caption = QString()) override;
    bool confirm(const QString& text, const QString& caption = QString()) override;
    bool confirm_warning(const QString& text, const QString& caption = QString()) override;
    bool input_box(const QString& caption, const QString& prompt, QString* value) override;

private:
    QWidget* owner_;
};
