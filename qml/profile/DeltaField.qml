import QtQuick 2.3
import "../misc"
import "../misc/Numbers.js" as Numbers

// One channel of a correction entry: the value the profile renders (one
// decimal) above the correction, which can be typed (one decimal, within
// -limit..limit, written when editing ends with another text than the one
// last shown) or stepped by 0.1 (1.0 with Shift), clamped to the limits.
// channel is "L", "a", "b", "C" or "h".
Item {
    id: field

    property var entry: null
    property string channel: "L"
    property real limit: 100
    readonly property string deltaKey: "deltaLab_" + channel
    readonly property string renderedKey: "inLab_" + channel
    readonly property real delta: entry ? Number(entry[deltaKey]) : 0
    readonly property string shownText: entry ? Numbers.oneDecimal(delta) : ""
    readonly property alias input: input
    readonly property alias stepper: stepper

    width: props.u90
    height: props.u50

    function write(value) {
        if (!entry)
            return;
        entry[deltaKey] = Math.max(-limit, Math.min(limit, value));
        input.text = Qt.binding(function () { return field.shownText; });
    }

    // The stepper's buttons.
    function onClicked(step) {
        write(delta + step);
    }

    Text {
        objectName: "rendered"
        x: props.u5
        y: props.u5
        text: field.entry ? Numbers.oneDecimal(field.entry[field.renderedKey]) : ""
        color: "#A0A0A0"
        font.family: robotoMedium.name
        font.pointSize: props.FT_12
    }

    Rectangle {
        x: 0
        y: props.u25
        width: field.width - stepper.width - props.u10
        height: props.u20
        color: input.activeFocus ? "white" : "#F7F8FA"
        border.color: "#D3D7DC"

        TextInput {
            id: input
            objectName: "deltaInput"
            anchors.fill: parent
            anchors.leftMargin: props.u5
            anchors.rightMargin: props.u5
            verticalAlignment: TextInput.AlignVCenter
            text: field.shownText
            selectByMouse: true
            color: "#1C1F27"
            font.family: robotoBold.name
            font.bold: true
            font.pointSize: props.FT_12
            validator: DoubleValidator {
                bottom: -field.limit
                top: field.limit
                decimals: 1
                notation: DoubleValidator.StandardNotation
                locale: "en"
            }
            onActiveFocusChanged: {
                if (activeFocus)
                    selectAll();
                else if (!acceptableInput)
                    text = Qt.binding(function () { return field.shownText; });
            }
            onEditingFinished: {
                if (text !== field.shownText)
                    field.write(Number(text));
            }
        }
    }

    SpinBoxVertical {
        id: stepper
        objectName: "stepper"
        x: field.width - width - props.u5
        y: props.u10
        parentItem: field
    }
}
