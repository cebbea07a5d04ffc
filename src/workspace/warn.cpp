// TForm6, the progress window of play-file generation, and the gate that
// keeps input away from the other windows while a run pumps messages.
#include "warn.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>
#include <QWindow>

#include "model/effects_colours.h"
#include "model/message_text.h"
#include "model/services.h"
#include "render/render_messages.h"
#include "ui_warn.h"

TForm6* Form6 = nullptr;

TForm6::TForm6(QWidget* parent) : QDialog(parent), ui(new Ui::TForm6) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(533, 177);
    setModal(false);
    connect(ui->btn_stop, &QPushButton::clicked, this, &TForm6::ask_to_stop);
}

TForm6::~TForm6() {
    if (Form6 == this) Form6 = nullptr;
    delete ui;
}

namespace {
void set_gauge(QProgressBar* g, int maximum, int position) {
    // A range of 0..0 would turn the bar into a busy indicator.
    g->setRange(0, qMax(1, maximum));
    g->setValue(maximum <= 0 ? 0 : qBound(0, position, maximum));
}
}  // namespace

void TForm6::set_total(int maximum, int position, const QString& caption) {
    set_gauge(ui->sg_total, maximum, position);
    if (!caption.isNull()) ui->lbl_total->setText(caption);
}

void TForm6::set_single(int maximum, int position, const QString& caption) {
    set_gauge(ui->sg_single, maximum, position);
    if (!caption.isNull()) ui->lbl_single->setText(caption);
}

void TForm6::set_single_label(const QString& caption) { ui->lbl_single->setText(caption); }

void TForm6::show_progress(QWidget* over) {
    if (over) move(over->geometry().center() - rect().center());
    show();
    // Escape goes to the active window: the progress window, not the one below.
    raise();
    activateWindow();
}

void TForm6::set_stoppable(bool stoppable) {
    stoppable_ = stoppable;
    ui->btn_stop->setEnabled(stoppable);
    if (stoppable) ui->btn_stop->setFocus();
}

void TForm6::ask_to_stop() {
    if (!stoppable_) return;
    ui->btn_stop->setEnabled(false);
    static constexpr message_text stopping{"Stopping", "Stopping...", u"正在停止..."};
    ui->lbl_single->setText(language_text_or(stopping));
    emit stop_asked();
}

void TForm6::reject() {
    if (stoppable_)
        ask_to_stop();
    else
        QDialog::reject();
}

void TForm6::closeEvent(QCloseEvent* e) {
    if (!stoppable_) return QDialog::closeEvent(e);
    e->ignore();
    ask_to_stop();
}

// ---------------------------------------------------------------------------

namespace {

bool is_user_input(QEvent::Type t) {
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::NativeGesture:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

}  // namespace

// Installed on the application for the length of a run: the run pumps every
// message so that the progress window takes clicks and keys, and this keeps
// them from every other window (where a handler would change the project the
// run is reading). Closes of other windows are held until the run has ended.
class generation_progress_window::input_gate : public QObject {
public:
    input_gate(generation_progress_window& owner, TForm6* progress) : owner_(owner), progress_(progress) {
        qApp->installEventFilter(this);
    }
    ~input_gate() override {
        qApp->removeEventFilter(this);
        for (const QPointer<QWidget>& w : std::as_const(held_))
            if (w) QTimer::singleShot(0, w, [w] { w->close(); });
    }
    bool holds_closes() const { return !held_.isEmpty(); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        const QEvent::Type t = e->type();
        if (t != QEvent::Close && !is_user_input(t)) return false;
        QWidget* top = window_of(o);
        if (top &&
            (top == progress_ || top == QApplication::activeModalWidget() || top == QApplication::activePopupWidget()))
            return false;
        if (t != QEvent::Close) return true;
        // A window asked to close now (its close box, a stop signal) closes
        // when the run has ended, and the run ends at its next boundary.
        if (!top || (o != top && o != top->windowHandle())) return false;  // a child's own close
        e->ignore();
        if (!held_.contains(top)) held_.append(top);
        owner_.request_stop();
        return true;
    }

private:
    // The top-level widget an event's receiver belongs to: a widget's window,
    // the widget of a window-system window, the widget owning an action.
    static QWidget* window_of(QObject* o) {
        if (auto* win = qobject_cast<QWindow*>(o)) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->windowHandle() == win) return w;
            return nullptr;
        }
        for (; o; o = o->parent())
            if (o->isWidgetType()) return static_cast<QWidget*>(o)->window();
        return nullptr;
    }

    generation_progress_window& owner_;
    QPointer<TForm6> progress_;
    QList<QPointer<QWidget>> held_;
};

generation_progress_window::generation_progress_window(TForm6* window, QWidget* over)
    : window_(window), over_(over), gate_(new input_gate(*this, window)) {
    set_generation_progress(this);
    if (window_) {
        window_->set_stoppable(true);
        QObject::connect(window_, &TForm6::stop_asked, gate_, [this] { request_stop(); });
    }
}

generation_progress_window::~generation_progress_window() {
    set_generation_progress(nullptr);
    if (window_) {
        window_->set_stoppable(false);
        if (window_->isVisible()) window_->hide();
    }
    delete gate_;
}

bool generation_progress_window::closing_after() const { return gate_->holds_closes(); }

void generation_progress_window::request_stop() { stop_ = true; }

void generation_progress_window::set_program(int position, int maximum, const QString& name) {
    if (!window_) return;
    if (!shown_) {
        shown_ = true;
        window_->set_single(2, 1, QString());
        window_->show_progress(over_);
    }
    window_->set_total(maximum, position, name);
}

void generation_progress_window::set_item_label(const QString& text) {
    if (window_) window_->set_single_label(text);
}

void generation_progress_window::set_item_gauge(int maximum, int position) {
    if (window_) window_->set_single(maximum, position, QString());
}

void generation_progress_window::pump() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

bool run_with_progress(TForm6* window, QWidget* over, const std::function<bool()>& run) {
    bool done = false, stopped = false, closing = false;
    {
        generation_progress_window progress(window, over);
        done = run();
        stopped = progress.stop_requested();
        closing = progress.closing_after();
    }
    if (!stopped) return done;
    static constexpr message_text stopped_text{"GenerationStopped", "The writing of the play files was stopped.",
                                               u"已停止生成节目文件。"};
    const QString text = language_text_or(stopped_text);
    // A window closing after the run ends the program: no box waits for it.
    if (closing)
        log_message(LOG_RED, text);
    else
        render::show_message(text);
    return false;
}
