// Proves the installation has every QML module the pages import.
#include <QQmlComponent>
#include <QQmlEngine>
#include <QScopedPointer>
#include <gtest/gtest.h>

TEST(QmlModules, EveryImportedModuleLoads)
{
    const QByteArray qml = R"(
import QtQuick 2.3
import QtQuick.Window 2.2
import QtQml.Models 2.2
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import QtQuick.Layouts 1.1
import QtGraphicalEffects 1.0
import QtQuick.XmlListModel 2.0
import QtQuick.Dialogs 1.2

Item {
    width: 100; height: 100
    XmlListModel { query: "/jobs/job"; xml: "<jobs><job/></jobs>" }
    ColumnLayout { Button { text: "ok" } }
    DropShadow { }
    ObjectModel { }
}
)";
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(QStringLiteral("qrc:/smoke.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    QScopedPointer<QObject> item(component.create());
    ASSERT_TRUE(item) << component.errorString().toStdString();
}
