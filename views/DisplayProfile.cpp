#include "views/DisplayProfile.h"

#include "framework/IccSignature.h"
#include "framework/tSRO_ProfileCreators.h"

#include <QGuiApplication>
#include <QtDebug>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Larger properties are not ICC profiles a display would publish.
constexpr uint32_t kMaxPropertyBytes = 16u << 20;

using ProfilePtr = std::unique_ptr<tSRO_ColorProfileIF>;

ProfilePtr rgbOnly(tSRO_ColorProfileIF* profile)
{
    ProfilePtr p(profile);
    if (p && p->colorSpace() != sigRGB) {
        qWarning() << "display profile is not an RGB profile; not used";
        p.reset();
    }
    return p;
}

struct ConnectionCloser {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};

} // namespace

QByteArray x11RootWindowIccProfile(const QByteArray& displayName)
{
    int screenNumber = 0;
    std::unique_ptr<xcb_connection_t, ConnectionCloser> connection(
        xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &screenNumber));
    xcb_connection_t* c = connection.get();
    if (!c || xcb_connection_has_error(c))
        return QByteArray();

    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    if (screens.rem <= 0)
        return QByteArray();
    const xcb_window_t root = screens.data->root;

    static const char kName[] = "_ICC_PROFILE";
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(std::strlen(kName)), kName), nullptr), &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return QByteArray();

    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
        xcb_get_property_reply(c,
                               xcb_get_property(c, 0, root, atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0,
                                                kMaxPropertyBytes / 4),
                               nullptr),
        &std::free);
    if (!property || property->format != 8)
        return QByteArray();
    const int length = xcb_get_property_value_length(property.get());
    if (length <= 0)
        return QByteArray();
    return QByteArray(static_cast<const char*>(xcb_get_property_value(property.get())), length);
}

tSRO_ColorProfileIF* createViewDisplayProfile()
{
    if (ProfilePtr p = rgbOnly(tSRO_createDefaultDisplayProfile()))
        return p.release();
    // Only a session on an X server has a root window to ask.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        const QByteArray bytes = x11RootWindowIccProfile();
        if (!bytes.isEmpty()) {
            if (ProfilePtr p = rgbOnly(tSRO_createProfileFromData(bytes)))
                return p.release();
        }
    }
    return tSRO_createSRGBProfile();
}
