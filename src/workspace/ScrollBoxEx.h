#pragma once
// TScrollBoxEx, the region panel control: a box whose client picture shows a region's
// preview, with eight grips around its edge that resize it and a design mode
// in which a press moves it. Sizing and moving stay inside the parent; the
// panel never gets smaller than 2 x 2. It knows nothing of regions: its user
// listens to its signals.
//
// Drags are driven by mouse events: a press on a grip (or on the panel in
// design mode) starts one, each move applies it, the release ends it, shows
// the grips again and fires mouse_up once.
#include <QCursor>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <array>

class deferred_work;
class picture_box;
class region_grip;

class TScrollBoxEx : public QWidget {
    Q_OBJECT
public:
    explicit TScrollBoxEx(QWidget* owner = nullptr);
    ~TScrollBoxEx() override;

    int tag = 0;  // set by the owner

    bool design_mode() const { return design_mode_; }
    int grip_size() const { return grip_size_; }
    void SetDesignMode(bool on);
    void SetGripSize(int size);
    void ShowGrips(bool on);
    // Bounds in the parent; fires `resized` when the size changed and lets
    // the grips follow.
    void SetBounds(int left, int top, int width, int height);
    void SetBounds(const QRect& r) { SetBounds(r.x(), r.y(), r.width(), r.height()); }

    picture_box* client_picture() const { return picture_; }
    QImage& picture_bitmap();
    // Grip 0 to 7 clockwise from the top-left corner; asking for one makes
    // them.
    QWidget* grip(int index);

    // The drags, as the mouse events run them (screen coordinates).
    void GripMouseDown(int grip, QPoint global);
    void begin_move(QPoint global);
    void pointer_moved(QPoint global);
    void pointer_released();
    bool dragging() const { return drag_grip_ >= 0 || moving_; }
    QPoint last_pointer() const { return last_pointer_; }

signals:
    void mouse_down(TScrollBoxEx* sender, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void mouse_up(TScrollBoxEx* sender);
    void resized(TScrollBoxEx* sender);
    void double_clicked(TScrollBoxEx* sender);
    // Design mode was switched on (its grips show).
    void design_mode_entered(TScrollBoxEx* sender);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    picture_box* picture_ = nullptr;
    // On the parent once shown, which may delete them first. Most panels of
    // the pool are never shown in design mode: the grips are made as they
    // are first shown or asked for.
    std::array<QPointer<region_grip>, 8> grips_{};
    deferred_work* make_grips_ = nullptr;
    int grip_size_ = 6;
    bool design_mode_ = false;
    QCursor saved_cursor_;

    int drag_grip_ = -1;
    bool moving_ = false;
    QPoint press_point_;
    QRect start_bounds_;
    QPoint last_pointer_;
};
