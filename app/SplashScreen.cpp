#include "app/SplashScreen.h"

#include <QBitmap>
#include <QTimer>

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

void SplashScreen::finishSplash()
{
    close();
}
