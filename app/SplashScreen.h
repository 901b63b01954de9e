#pragma once
// The start-up picture: on top of other windows, drawn only where the picture
// is opaque, and closed by itself after 30 seconds.

#include <QSplashScreen>

class QTimer;

class SplashScreen : public QSplashScreen {
    Q_OBJECT
public:
    static constexpr int kShowMilliseconds = 30000;

    // Shows the screen at once and starts the timer that closes it.
    explicit SplashScreen(const QPixmap& pixmap);

public slots:
    void finishSplash();

private:
    QTimer* m_timer;
};
