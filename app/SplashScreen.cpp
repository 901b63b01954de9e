#include "app/SplashScreen.h"

#include <QApplication>
#include <QBitmap>
#include <QTimer>
#include <QWindow>

SplashScreen::SplashScreen(const QPixmap& pixmap)
    : QSplashScreen(pixmap, Qt::WindowStaysOnTopHint)
    , m_timer(new QTimer(this))
{
    const QBitmap mask = pixmap.mask();
    if (!mask.isNull())
        setMask(mask);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &SplashScreen::finishSplash);
    m_timer->start(kShowMilliseconds);
    show();
}

SplashScreen* SplashScreen::shown()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* splash = qobject_cast<SplashScreen*>(widget);
        if (splash && splash->isVisible())
            return splash;
    }
    return nullptr;
}

void SplashScreen::giveWayTo(QWindow* window)
{
    if (!window)
        return;
    if (window->isVisible())
        stepBehind(window);
    connect(window, &QWindow::visibleChanged, this, [this, window](bool visible) {
        if (visible)
            stepBehind(window);
        else
            close();
    });
    connect(window, &QObject::destroyed, this, &QWidget::close);
}

void SplashScreen::stepBehind(QWindow* window)
{
    // The flag changes on the window system's window as it stands: changing
    // the widget's own flags would hide the splash and map it anew.
    overrideWindowFlags(windowFlags() & ~Qt::WindowStaysOnTopHint);
    if (QWindow* own = windowHandle())
        own->setFlags(own->flags() & ~Qt::WindowStaysOnTopHint);
    lower();
    window->raise();
}

void SplashScreen::finishSplash()
{
    close();
}
