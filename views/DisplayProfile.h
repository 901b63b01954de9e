#pragma once
// The colour profile of the display the chart views paint for. The user's
// setting names a file; without one, the profile the X server publishes on
// its root window (as colour-managed desktops set it); without that, sRGB,
// which is what an uncalibrated display shows.

#include <QByteArray>

class tSRO_ColorProfileIF;

// The display profile, owned by the caller; null only when not even the
// built-in sRGB profile opens. Only RGB profiles are taken.
tSRO_ColorProfileIF* createViewDisplayProfile();

// The bytes of the "_ICC_PROFILE" property of the first screen's root window
// on the X display `displayName` (empty: $DISPLAY); empty when the display
// cannot be reached or publishes none.
QByteArray x11RootWindowIccProfile(const QByteArray& displayName = QByteArray());
