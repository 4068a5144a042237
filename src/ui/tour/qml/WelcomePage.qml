import QtQuick
import Wren.Kit
import Wren.Tour

// The tour's first page: the backdrop, the ghost window, the stickers in three depths, the mail
// flight into the mark, the headline, the providers line, the start button and the footnote, placed
// from the page's layout. One clock drives everything that moves; with reduced motion it stands
// still and the pointer moves nothing.
Item {
    id: root
    required property TourController tour
    property bool dark
    property bool still: false
    signal start()

    readonly property var layout: tour.welcomeLayout(width, height)
    // Seconds since the page came on screen.
    property real sceneTime: 0

    objectName: "welcomePage"

    Parallax {
        id: parallax
        objectName: "parallax"
        still: root.still
    }
    FrameAnimation {
        running: root.visible && (!root.still || parallax.moving)
        onTriggered: {
            if (!root.still)
                root.sceneTime += frameTime
            parallax.advance(frameTime)
        }
    }
    HoverHandler {
        onPointChanged: if (hovered) parallax.hover(point.position.x, point.position.y, root.width, root.height)
        onHoveredChanged: if (!hovered) parallax.leave()
    }

    WelcomeBackdrop {
        objectName: "welcomeBackdrop"
        anchors.fill: parent
        dark: root.dark
    }
    Appear {
        readonly property point shift: parallax.shift(Parallax.Ghost, parallax.pointer)
        x: root.layout.ghost.x + shift.x
        y: root.layout.ghost.y + shift.y
        width: root.layout.ghost.width
        height: root.layout.ghost.height
        delay: 0; rise: 18; still: root.still
        duration: 700
        GhostWindow {
            objectName: "ghostWindow"
            x: -shadowRoom
            y: -shadowRoom
            width: root.layout.ghost.width + 2 * shadowRoom
            height: root.layout.ghost.height + 2 * shadowRoom
            dark: root.dark
        }
    }
    Repeater {
        // Far, mid, near: nearer layers move more against the pointer.
        model: [Parallax.FarStickers, Parallax.MidStickers, Parallax.NearStickers]
        StickerLayer {
            required property int index
            required property int modelData
            readonly property point shift: parallax.shift(modelData, parallax.pointer)
            objectName: "stickers-" + index
            width: root.width
            height: root.height
            x: shift.x
            y: shift.y
            depth: index
            dark: root.dark
            time: root.sceneTime
            still: root.still
        }
    }
    MailFlight {
        objectName: "mailFlight"
        width: root.width
        height: root.height
        readonly property point shift: parallax.shift(Parallax.Flight, parallax.pointer)
        x: shift.x
        y: shift.y
        dark: root.dark
        time: root.sceneTime
        still: root.still
    }
    Column {
        x: 40
        y: root.layout.textTop
        width: root.width - 80
        spacing: 0
        Appear {
            width: parent.width
            height: headline.implicitHeight
            delay: 0.32; rise: 10; still: root.still
            duration: 700
            GradientHeadline {
                id: headline
                objectName: "welcomeHeadline"
                width: parent.width
                text: "All your mail. One native window."
                size: root.layout.headlineSize
                dark: root.dark
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
        }
        Appear {
            width: parent.width
            height: providers.implicitHeight + 12
            delay: 0.42; rise: 10; still: root.still
            duration: 700
            Text {
                id: providers
                y: 12
                width: parent.width
                text: "Gmail, iCloud, Yahoo and any IMAP mail, with AI that answers only when you ask."
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                font.pointSize: (root.layout.providerLineSize) * 0.75
                lineHeightMode: Text.FixedHeight
                lineHeight: Math.round(root.layout.providerLineSize * 1.2 + 2)
                color: root.dark ? Qt.rgba(1, 1, 1, 0.56) : Qt.rgba(0, 0, 0, 0.52)
            }
        }
        Appear {
            anchors.horizontalCenter: parent.horizontalCenter
            width: startButton.width
            height: startButton.height + root.layout.buttonGap
            delay: 0.54; rise: 10; still: root.still
            duration: 700
            WelcomeButton {
                id: startButton
                objectName: "welcomeStart"
                y: root.layout.buttonGap
                dark: root.dark
                onClicked: root.start()
            }
        }
    }
    Appear {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 22
        width: footnote.implicitWidth
        height: footnote.implicitHeight
        delay: 0.7; rise: 0; still: root.still
        duration: 700
        Row {
            id: footnote
            spacing: 6
            readonly property color tint: root.dark ? Qt.rgba(1, 1, 1, 0.32) : Qt.rgba(0, 0, 0, 0.36)
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "square-lock-02"
                size: 12
                weight: 1
                color: footnote.tint
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "No sign-up and no servers of ours. Your mail goes straight from this computer to your provider."
                textFormat: Text.PlainText
                font.pointSize: 11.5 * 0.75
                color: footnote.tint
            }
        }
    }
}
