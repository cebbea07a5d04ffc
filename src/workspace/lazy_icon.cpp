/*
 * Wraps a factory in a QIconEngine, so the real icon is built on the first call that needs its
 * pixels, sizes or name. Every call after that delegates to the icon that was made. An engine and
 * its clones share that state through a shared_ptr, so the factory runs at most once across all
 * copies of the QIcon.
 */
#include "lazy_icon.h"

#include <QIconEngine>
#include <QPainter>
#include <memory>

namespace {

class lazy_icon_engine : public QIconEngine {
public:
    // The factory is kept in the shared state, not in the engine, so clones made before the first
    // use see the icon that the first use makes.
    explicit lazy_icon_engine(std::function<QIcon()> make) : made_(std::make_shared<made>()) {
        made_->make = std::move(make);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }
    QString iconName() override { return icon().name(); }
    // Asking whether there is an icon must not make it: there is one.
    bool isNull() override { return made_->make ? false : made_->icon.isNull(); }
    // Copies share the icon, made once for all of them.
    QIconEngine* clone() const override { return new lazy_icon_engine(made_); }
    QString key() const override { return QStringLiteral("lazy"); }

private:
    struct made {
        std::function<QIcon()> make;
        QIcon icon;
    };
    explicit lazy_icon_engine(std::shared_ptr<made> m) : made_(std::move(m)) {}

    // Clearing the factory after one call marks the icon as made. From then on, isNull reports the
    // made icon's own state.
    const QIcon& icon() {
        if (made_->make) {
            made_->icon = made_->make();
            made_->make = nullptr;
        }
        return made_->icon;
    }

    std::shared_ptr<made> made_;
};

}  // namespace

// The QIcon takes ownership of the new engine.
QIcon lazy_icon(std::function<QIcon()> make) { return QIcon(new lazy_icon_engine(std::move(make))); }
