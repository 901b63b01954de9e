import QtQuick 2.3
import CppImage 1.0

// The chart item of the profiling page: the shot with its patch grid, and
// over it the patch information and the colour picker.
CppImageWidget {
    id: chartItem

    property bool measuring: false
    readonly property alias patchInfo: patchInfo
    readonly property alias colorPicker: colorPicker

    objectName: "chartItem"

    QAPatchInfo {
        id: patchInfo
        objectName: "patchInfo"
        chartHeight: chartItem.height
        measuring: chartItem.measuring
    }

    ColorPicker {
        id: colorPicker
        objectName: "colorPicker"
    }
}
