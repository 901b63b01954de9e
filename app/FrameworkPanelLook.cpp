#include "app/FrameworkPanelLook.h"

#include <QDialog>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QPixmap>

namespace FrameworkPanelLook {

void apply(QDialog& dialog, QLabel& back, const QString& appDir)
{
    QString icon = appDir + QStringLiteral("/Resources/about.png");
    if (!QFileInfo::exists(icon))
        icon = appDir + QStringLiteral("/Resources/pics_oem/about.png");
    dialog.setWindowIcon(QIcon(icon));
    back.setPixmap(QPixmap(appDir + QStringLiteral("/Resources/libtSROFramework/background.png")));
}

} // namespace FrameworkPanelLook
