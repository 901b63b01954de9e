#pragma once
// The look the framework's small dialogs share: controls at fixed places, the
// product's window icon and the framework's background picture, both from the
// program folder.

#include <QDialog>
#include <QString>

class QLabel;

namespace FrameworkPanelLook {

// A control of the form, named and placed at a fixed position of `dialog`.
template <class Widget>
Widget* place(QDialog* dialog, const char* name, int x, int y, int w, int h)
{
    auto* widget = new Widget(dialog);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

// Sets the window icon to Resources/about.png (else Resources/pics_oem/about.png)
// and shows Resources/libtSROFramework/background.png in `back`.
void apply(QDialog& dialog, QLabel& back, const QString& appDir);

} // namespace FrameworkPanelLook
