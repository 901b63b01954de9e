#pragma once
// A painted item that is not part of a scene: the item that shows it (its
// owner) forwards paint and input to it and repaints when it asks. Repaint
// requests can be held while the owner makes a change of several steps;
// releasing them repaints once when any came in meanwhile.

#include <QPointer>
#include <QQuickPaintedItem>

class QckWidget : public QQuickPaintedItem {
    Q_OBJECT

public:
    explicit QckWidget(QQuickItem* parent = nullptr) : QQuickPaintedItem(parent) {}

    // The item whose update a repaint request calls; not owned.
    void setOwnerItem(QQuickItem* owner) { ownerItem_ = owner; }
    QQuickItem* ownerItem() const { return ownerItem_; }

    bool updatesHeld() const { return updatesHeld_; }
    bool updatePending() const { return updatePending_; }
    // Holding only remembers requests; releasing repaints once when one was remembered.
    void setUpdatesHeld(bool held)
    {
        updatesHeld_ = held;
        if (!held && updatePending_)
            repaintNow();
    }

    // Repaints now, or remembers the request while updates are held.
    void requestRepaint()
    {
        if (updatesHeld_)
            updatePending_ = true;
        else
            repaintNow();
    }

protected:
    // Repaints whatever the hold says.
    void repaintNow()
    {
        if (ownerItem_)
            ownerItem_->update();
        updatePending_ = false;
    }

private:
    QPointer<QQuickItem> ownerItem_;
    bool updatesHeld_ = false;
    bool updatePending_ = false;
};
