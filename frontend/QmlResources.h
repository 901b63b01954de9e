#pragma once
// The QML pages, script, images and fonts live in the frontend library as one
// compiled resource. A static library's resource is linked only when something
// refers to it: every program that loads "qrc:/qml/main.qml" calls this first.
void ombrelInitQmlResources();
