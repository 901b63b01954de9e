/*
 * Talks to the X server over xcb to list a process's top-level windows and ask one of them to
 * close. The constructor opens the connection and picks the root window; if either fails, the
 * connection stays null, and both public operations check for that before sending anything. Each
 * request waits for its reply before the next is sent, so a listing is not a single snapshot, and
 * a window may vanish partway through.
 */
#include "RoadXWindows.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace road {

namespace {

// xcb hands out replies allocated with malloc, which the caller must release with free, not
// delete. A null reply is fine here, as unique_ptr then skips the deleter.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> reply(T* r)
{
    return Reply<T>(r, &std::free);
}

} // namespace

XDisplay::XDisplay()
{
    int screen = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screen);
    if (!c || xcb_connection_has_error(c)) {
        // xcb_connect reports failure through a connection object in an error state, which still
        // has to be disconnected to release it.
        if (c)
            xcb_disconnect(c);
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    // The display string selects the screen: ":0.1" gives screen 1, so the iterator advances once.
    // If it runs out first, rem is 0 and the object stays unconnected.
    for (int i = 0; i < screen && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem) {
        xcb_disconnect(c);
        return;
    }
    connection_ = c;
    root_ = screens.data->root;
}

XDisplay::~XDisplay()
{
    if (connection_)
        xcb_disconnect(connection_);
}

// Needs a live connection. The 0 passed for only_if_exists makes the server create a missing name,
// so XCB_ATOM_NONE comes back only when the request fails.
uint32_t XDisplay::atom(const char* name)
{
    auto r = reply(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name), nullptr));
    return r ? r->atom : uint32_t(XCB_ATOM_NONE);
}

QList<XWindow> XDisplay::windowsOf(uint32_t pid)
{
    QList<XWindow> found;
    if (!connection_)
        return found;
    const uint32_t pidAtom = atom("_NET_WM_PID");
    const uint32_t typeAtom = atom("_NET_WM_WINDOW_TYPE");
    const uint32_t splashAtom = atom("_NET_WM_WINDOW_TYPE_SPLASH");
    auto tree = reply(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
    if (!tree)
        return found;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    for (int i = 0; i < count; ++i) {
        XWindow w;
        w.id = children[i];
        auto owner = reply(xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, w.id, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        // The length is in bytes, so 4 means exactly one 32-bit value. A missing property, or a
        // window already gone, leaves pid at 0 and the window is filtered out for any nonzero pid.
        if (owner && xcb_get_property_value_length(owner.get()) == 4)
            w.pid = *static_cast<const uint32_t*>(xcb_get_property_value(owner.get()));
        if (w.pid != pid)
            continue;
        // The limit of 256 counts 4-byte units, so up to 1024 bytes of the name are read.
        auto name = reply(xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, w.id, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
            nullptr));
        if (name)
            w.name = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(name.get())),
                                       xcb_get_property_value_length(name.get()));
        auto types = reply(xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, w.id, typeAtom, XCB_ATOM_ATOM, 0, 16), nullptr));
        if (types) {
            const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(types.get()));
            // The property can list several types: 8 bytes hold two atoms, and a match on either
            // marks the window.
            for (int t = 0; t < xcb_get_property_value_length(types.get()) / 4; ++t)
                w.splash = w.splash || values[t] == splashAtom;
        }
        auto attributes = reply(xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, w.id), nullptr));
        w.viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        found.append(w);
    }
    return found;
}

bool XDisplay::requestClose(uint32_t window)
{
    if (!connection_)
        return false;
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // An empty event mask sends the event to the client that created the window.
    const xcb_void_cookie_t sent = xcb_send_event_checked(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT,
                                                          reinterpret_cast<const char*>(&event));
    // Waits until the server has processed the request. No error means the event was accepted, not
    // that the program has closed its window.
    auto error = reply(xcb_request_check(connection_, sent));
    return !error;
}

} // namespace road
