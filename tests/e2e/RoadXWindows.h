#pragma once
// The X display's top-level windows as a window manager sees them, and the
// request a window manager sends a program when the user closes its window.
// For the road tests that start the program itself, on the display of
// $DISPLAY.

#include <QList>
#include <QString>

#include <cstdint>

struct xcb_connection_t;

namespace road {

struct XWindow {
    uint32_t id = 0;
    uint32_t pid = 0;     // _NET_WM_PID, 0 when not set
    QString name;         // WM_NAME
    bool splash = false;  // its window type is _NET_WM_WINDOW_TYPE_SPLASH
    bool viewable = false;
};

class XDisplay {
public:
    XDisplay();
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    bool connected() const { return connection_ != nullptr; }
    // The top-level windows of the process `pid`, the lowest first (the
    // order in which they are stacked).
    QList<XWindow> windowsOf(uint32_t pid);
    // WM_DELETE_WINDOW, as a window manager sends it when the user clicks
    // the window's close button; false when it could not be sent.
    bool requestClose(uint32_t window);

private:
    uint32_t atom(const char* name);

    xcb_connection_t* connection_ = nullptr;
    uint32_t root_ = 0;
};

} // namespace road
