#include "views/DisplayProfile.h"

#include "ChartViewFixtures.h"
#include "TestSupport.h"

#include "framework/tSRO_ProfileCreators.h"
#include "framework/tSRO_ProfileFolders.h"

#include <QProcess>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <cstring>
#include <memory>

namespace {

using ProfilePtr = std::unique_ptr<tSRO_ColorProfileIF>;

// Publishes `bytes` as the root window's profile, as a colour-managed desktop does.
bool publishRootProfile(const QByteArray& display, const QByteArray& bytes)
{
    xcb_connection_t* c = xcb_connect(display.constData(), nullptr);
    if (!c || xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 12, "_ICC_PROFILE"), nullptr);
    bool ok = atom != nullptr;
    if (ok) {
        const xcb_void_cookie_t set = xcb_change_property_checked(
            c, XCB_PROP_MODE_REPLACE, root, atom->atom, XCB_ATOM_CARDINAL, 8, uint32_t(bytes.size()),
            bytes.constData());
        xcb_generic_error_t* error = xcb_request_check(c, set);
        ok = error == nullptr;
        free(error);
        free(atom);
    }
    xcb_disconnect(c);
    return ok;
}

} // namespace

TEST(DisplayProfile, TheSettingComesFirstThenSrgb)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ProfilePtr srgb(tSRO_createSRGBProfile());
    {
        // Offscreen there is no X server to ask.
        const ProfilePtr p(createViewDisplayProfile());
        ASSERT_TRUE(p);
        EXPECT_EQ(p->data(), srgb->data());
    }
    {
        ScopedDisplayProfile setting(writeBuiltInProfile(dir, 2, QStringLiteral("wide.icc")));
        const ProfilePtr p(createViewDisplayProfile());
        ASSERT_TRUE(p);
        EXPECT_EQ(p->data(), tSRO_readBuiltInProfile(tSRO_builtInProfilePath(2)));
    }
    for (const char* name : {"lab.icc", "missing.icc"}) {
        SCOPED_TRACE(name);
        // A display cannot show Lab, and a file that is not there is none.
        ScopedDisplayProfile setting(QString::fromLatin1(name) == QLatin1String("lab.icc")
                                         ? writeBuiltInProfile(dir, 0, QStringLiteral("lab.icc"))
                                         : dir.filePath(QStringLiteral("missing.icc")));
        const ProfilePtr p(createViewDisplayProfile());
        ASSERT_TRUE(p);
        EXPECT_EQ(p->data(), srgb->data());
    }
}

TEST(DisplayProfile, TheRootWindowOfAnXServerPublishesIt)
{
    OMBREL_NEED_TOOL(xvfb, "Xvfb", "xvfb");
    // -noreset: the root window keeps its properties when the last client leaves.
    testsupport::PrivateXServer server(xvfb, QStringLiteral("64x64x24"), {QStringLiteral("-noreset")});
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    EXPECT_TRUE(x11RootWindowIccProfile(server.display()).isEmpty()) << "nothing published yet";

    const QByteArray bytes = tSRO_readBuiltInProfile(tSRO_builtInProfilePath(2));
    ASSERT_TRUE(publishRootProfile(server.display(), bytes));
    EXPECT_EQ(x11RootWindowIccProfile(server.display()), bytes);

    EXPECT_TRUE(x11RootWindowIccProfile(":4711").isEmpty()) << "no server there";
}
