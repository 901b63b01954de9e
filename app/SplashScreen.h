#pragma once
// The start-up picture: on top of other windows, drawn only where the picture
// is opaque, and closed by itself after 30 seconds. Once the program's window
// shows, the splash gives way to it: it stays below that window and closes
// with it.

#include <QSplashScreen>

class QTimer;
class QWindow;

class SplashScreen : public QSplashScreen {
    Q_OBJECT
public:
    static constexpr int kShowMilliseconds = 30000;

    // Shows the screen at once and starts the timer that closes it.
    explicit SplashScreen(const QPixmap& pixmap);

    // The splash on screen, or null.
    static SplashScreen* shown();

    // From now on the splash gives way to `window`: when the window shows
    // (or shows already) the splash leaves the top and the window comes to
    // the front; when the window closes or goes, the splash closes too.
    void giveWayTo(QWindow* window);

public slots:
    void finishSplash();

private:
    void stepBehind(QWindow* window);

    QTimer* m_timer;
};
