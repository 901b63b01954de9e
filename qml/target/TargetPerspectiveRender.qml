import QtQuick 2.8
import "../misc"

// A chart seen in perspective as a gently waving sheet above its shadow, as
// the job carousel shows it. The sheet is drawn by a vertex shader over a
// grid mesh: the picture's plane is turned in itself, placed before a
// camera and its points rise and fall with a cosine that runs once round in
// 3457 ms; the item is then tilted back about its horizontal axis. The
// colours are lightened into a halftone, towards yellow or blue with the
// tint. Qt Quick's software renderer draws no shaders: there the picture is
// drawn flat and tilted with its tint instead.
// States: IDLE; nextTargetAnimation moves picture and shadow in from the
// right with a bounce; fadeAway fades both out; setOpacity sets both.
Item {
    id: render

    property real posx: 0
    property real posy: 0
    property real shadowOffset: props.u270
    property real sizew: props.u500
    property real sizeh: props.u300
    property url ticon: ""
    property string ttint: ""
    property bool halftone: true
    property int moveInTime: 1500
    property real moveInOffsetX: 800
    property real moveInOffsetY: 450
    property real offsetX: 0
    property real offsetY: 0
    property real time: 0
    readonly property bool shaderDrawn: GraphicsInfo.api === GraphicsInfo.OpenGL

    // The sheet's centre, where the drop overlay of the job sits.
    readonly property real centerX: posx + sizew * 0.56
    readonly property real centerY: posy + sizeh * 0.7
    readonly property real pictureX: centerX - sizew * 0.4
    readonly property real pictureY: centerY - sizeh * 0.4

    state: "IDLE"

    function setOpacity(value) {
        picture.opacity = value;
        shadow.opacity = value;
    }

    function fadeAway() {
        moveIn.stop();
        fade.restart();
    }

    function nextTargetAnimation() {
        fade.stop();
        setOpacity(1);
        moveIn.restart();
    }

    NumberAnimation on time {
        from: 0
        to: 2 * Math.PI
        duration: 3457
        loops: Animation.Infinite
        running: render.visible && render.shaderDrawn
    }

    // ---- Projection of the sheet: the chart's plane (x and y in -1..1, y
    // shortened to 0.8) turned by -40 degrees about the view axis, scaled by
    // 1.5 and moved to (0.2, 2.3, -4.5) before a camera with its near plane
    // at 3 and its far plane at 12.
    function rotationZ(degrees) {
        var a = degrees * Math.PI / 180, c = Math.cos(a), s = Math.sin(a);
        return Qt.matrix4x4(c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    }

    function frustum(near, far, halfHeight) {
        var t = halfHeight;
        return Qt.matrix4x4(near / t, 0, 0, 0,
                            0, near / t, 0, 0,
                            0, 0, -(far + near) / (far - near), -2 * far * near / (far - near),
                            0, 0, -1, 0);
    }

    readonly property matrix4x4 modelMatrix: Qt.matrix4x4(1.5, 0, 0, 0.2, 0, 1.5, 0, 2.3, 0, 0, 1.5, -4.5, 0, 0, 0, 1)
                                             .times(rotationZ(-40))
    readonly property matrix4x4 projectionMatrix: frustum(3, 12, 3 * Math.tan(22.5 * Math.PI / 180))
    readonly property matrix4x4 mvp: projectionMatrix.times(modelMatrix)

    function project(x, y) {
        var clip = mvp.times(Qt.vector4d(x, y * 0.8, 0, 1));
        return Qt.vector2d(clip.x / clip.w, clip.y / clip.w);
    }

    // Where the flat sheet's centre and corners land, so the sheet can be
    // centred in its item and scaled to fill it.
    readonly property vector2d sheetCentre: project(0, 0)
    readonly property real sheetScale: {
        var corners = [project(-1, -1), project(1, -1), project(-1, 1), project(1, 1)];
        var minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
        for (var i = 0; i < corners.length; ++i) {
            minX = Math.min(minX, corners[i].x);
            maxX = Math.max(maxX, corners[i].x);
            minY = Math.min(minY, corners[i].y);
            maxY = Math.max(maxY, corners[i].y);
        }
        return Math.min(sheet.width / (maxX - minX), sheet.height / (maxY - minY));
    }

    Image {
        id: chartSource
        visible: false
        source: render.ticon
        sourceSize.width: props.u500
        sourceSize.height: props.u300
        asynchronous: true
    }

    Image {
        id: shadowSource
        visible: false
        source: "qrc:/images/target_shadow.svg"
        sourceSize.width: props.u600
        sourceSize.height: props.u600
    }

    Item {
        id: shadow
        objectName: "shadow"
        anchors.fill: parent

        // Gray of the shadow image, at half strength.
        ShaderEffect {
            objectName: "shadowEffect"
            visible: render.shaderDrawn && shadowSource.status === Image.Ready
            x: render.posx + render.offsetX
            y: render.posy + render.shadowOffset + render.offsetY
            width: render.sizew
            height: render.sizeh
            property variant source: shadowSource
            fragmentShader: "
                varying highp vec2 qt_TexCoord0;
                uniform sampler2D source;
                uniform lowp float qt_Opacity;
                void main() {
                    lowp vec4 t = texture2D(source, qt_TexCoord0);
                    lowp float gray = dot(t.rgb, vec3(0.344, 0.5, 0.156));
                    gl_FragColor = vec4(vec3(gray), t.a) * 0.5 * qt_Opacity;
                }"
        }

        SoftShadow {
            visible: !render.shaderDrawn
            x: render.pictureX + render.offsetX
            y: render.pictureY + render.offsetY + render.sizeh * 0.8 - height / 3
            width: render.sizew * 0.8
            height: render.sizeh * 0.18
        }
    }

    Item {
        id: picture
        objectName: "picture"
        anchors.fill: parent

        ShaderEffect {
            id: sheet
            objectName: "sheet"
            visible: render.shaderDrawn && chartSource.status === Image.Ready
            width: render.sizew
            height: render.sizeh * 1.2
            x: render.centerX + render.offsetX - width / 2
            y: render.centerY + render.offsetY - height / 2
            mesh: GridMesh { resolution: Qt.size(32, 16) }
            property variant source: chartSource
            property real time: render.time
            property size itemSize: Qt.size(width, height)
            property matrix4x4 mvp: render.mvp
            property vector2d centre: render.sheetCentre
            property real sheetScale: render.sheetScale
            property bool halftone: render.halftone
            property vector3d lightness: render.ttint === "yellow" ? Qt.vector3d(0.6, 0.6, 0.5)
                                       : render.ttint === "blue" ? Qt.vector3d(0.5, 0.5, 0.6)
                                       : Qt.vector3d(0.5, 0.5, 0.5)
            transform: Rotation {
                origin.x: sheet.width / 2
                origin.y: sheet.height / 2
                axis { x: 1; y: 0; z: 0 }
                angle: 40
            }
            vertexShader: "
                uniform highp mat4 qt_Matrix;
                uniform highp mat4 mvp;
                uniform highp float time;
                uniform highp vec2 itemSize;
                uniform highp vec2 centre;
                uniform highp float sheetScale;
                attribute highp vec4 qt_Vertex;
                attribute highp vec2 qt_MultiTexCoord0;
                varying highp vec2 qt_TexCoord0;
                void main() {
                    qt_TexCoord0 = qt_MultiTexCoord0;
                    highp vec2 p = 2.0 * qt_Vertex.xy / itemSize - 1.0;
                    p.y = -p.y * 0.8;
                    highp float z = 0.05 * cos(5.0 * p.x + time);
                    highp vec4 clip = mvp * vec4(p, z, 1.0);
                    highp vec2 ndc = clip.xy / clip.w;
                    highp vec2 pos = 0.5 * itemSize + vec2(ndc.x - centre.x, centre.y - ndc.y) * sheetScale;
                    gl_Position = qt_Matrix * vec4(pos * clip.w, 0.0, clip.w);
                }"
            fragmentShader: "
                varying highp vec2 qt_TexCoord0;
                uniform sampler2D source;
                uniform lowp float qt_Opacity;
                uniform bool halftone;
                uniform lowp vec3 lightness;
                void main() {
                    lowp vec4 t = texture2D(source, qt_TexCoord0);
                    lowp vec3 rgb = halftone ? (t.rgb + 1.0) * lightness * t.a : t.rgb * t.a;
                    gl_FragColor = vec4(rgb, t.a) * qt_Opacity;
                }"
        }

        // The software renderer's form: the picture flat and tilted, tinted.
        Item {
            objectName: "flatPicture"
            visible: !render.shaderDrawn
            x: render.pictureX + render.offsetX
            y: render.pictureY + render.offsetY
            width: render.sizew * 0.8
            height: render.sizeh * 0.8
            rotation: -4

            Image {
                id: flatImage
                anchors.fill: parent
                source: render.ticon
                sourceSize.width: props.u500
                sourceSize.height: props.u300
                fillMode: Image.PreserveAspectFit
                asynchronous: true
            }
            Rectangle {
                anchors.centerIn: flatImage
                width: flatImage.paintedWidth
                height: flatImage.paintedHeight
                color: render.ttint === "yellow" ? "#E7C71F" : (render.ttint === "blue" ? "#3F6FD6" : "transparent")
                opacity: render.halftone ? 0.25 : 0
            }
        }
    }

    ParallelAnimation {
        id: moveIn
        NumberAnimation { target: render; property: "offsetX"; from: render.moveInOffsetX; to: 0
                          duration: render.moveInTime; easing.type: Easing.OutBounce }
        NumberAnimation { target: render; property: "offsetY"; from: -render.moveInOffsetY; to: 0
                          duration: render.moveInTime; easing.type: Easing.OutBounce }
        onStarted: render.state = "MOVEIN"
        onStopped: render.state = "IDLE"
    }

    ParallelAnimation {
        id: fade
        NumberAnimation { target: picture; property: "opacity"; from: 1; to: 0; duration: 900; easing.type: Easing.InOutQuad }
        NumberAnimation { target: shadow; property: "opacity"; from: 1; to: 0; duration: 900; easing.type: Easing.InOutQuad }
        onStarted: render.state = "FADE"
        onStopped: render.state = "IDLE"
    }

    states: [State { name: "IDLE" }, State { name: "MOVEIN" }, State { name: "FADE" }]
}
