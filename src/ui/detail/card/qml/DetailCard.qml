import QtQuick
import Wren.Kit
import Wren.Card
import Wren.Menus
import Wren.Reply

// The reading card: the toolbar, a hairline, and the reading area with the reader (placed into
// this card by its owner), the empty state, at its foot a fade under the draft button or the quick
// reply strip, and the summary card floating at the top trailing corner.
Item {
    id: root
    required property DetailCardModel card
    property var pal: Kit.light
    // Reduced motion: the inline reply shows and its tools come and go without moving.
    property bool still: false
    // The reader view; it stays in place, invisible, while nothing is focused.
    default property alias reader: readerSlot.data
    // Where the reader shows an HTML message's white paper in its foot, in the reader's coordinates.
    property rect footPaper

    // One piece of the foot's fade: the whole band's rounded gradient in `tone`, seen through this piece.
    component FadePiece: Item {
        id: piece
        required property Item band
        property color tone
        clip: true
        Rectangle {
            readonly property real above: 16
            x: -piece.x
            y: -piece.y - above
            width: piece.band.width
            height: piece.band.height + above
            radius: 12
            gradient: Gradient {
                GradientStop { position: 16 / (96 + 16); color: Qt.rgba(piece.tone.r, piece.tone.g, piece.tone.b, 0) }
                GradientStop { position: (16 + 0.52 * 96) / (96 + 16); color: piece.tone }
            }
        }
    }

    CardBackground {
        anchors.fill: parent
        pal: root.pal
    }

    DetailToolbar {
        id: toolbar
        width: parent.width
        height: 58
        toolbar: root.card.toolbar
        pal: root.pal
    }
    Hairline {
        id: hairline
        y: toolbar.height
        width: parent.width
        pal: root.pal
    }

    Item {
        id: area
        objectName: "readingArea"
        y: hairline.y + 1
        width: parent.width
        height: parent.height - y - inlineSlot.height

        Item {
            id: readerSlot
            objectName: "readerSlot"
            // Inside the card's 1-point edge: the page never paints over it.
            anchors.fill: parent
            anchors.leftMargin: 1
            anchors.rightMargin: 1
            anchors.bottomMargin: 1
            visible: root.card.shownID !== ""
            opacity: root.card.focused ? 1 : 0
            enabled: root.card.focused
            Accessible.ignored: !root.card.focused
        }
        EmptyReader {
            objectName: "emptyReader"
            anchors.fill: parent
            visible: !root.card.focused
            title: root.card.emptyTitle
            hint: root.card.emptyHint
            pal: root.pal
        }
        // Lets the page run out under the foot's controls. Clipped to the card's lower rounded corners
        // (inside its 1-point edge): a taller rounded gradient whose top corners fall outside the clip.
        // Over an HTML message's white paper the fade runs into white, so a dark card never lays a band
        // across the page; elsewhere into the card's colour.
        Item {
            id: fade
            objectName: "replyFade"
            visible: root.card.replyFoot
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 1
            height: 96
            // The paper in the fade's coordinates (the reader fills the area inside the 1-point edge).
            readonly property rect paper: {
                const p = root.footPaper
                const left = Math.max(0, Math.min(width, p.x))
                const right = Math.max(left, Math.min(width, p.x + p.width))
                const top = Math.max(0, Math.min(height, p.y - y))
                const bottom = Math.max(top, Math.min(height, p.y + p.height - y))
                return right > left && bottom > top ? Qt.rect(left, top, right - left, bottom - top)
                                                    : Qt.rect(width, 0, 0, 0)
            }

            // The card's colour round the paper: left, right, above and below it.
            FadePiece { band: fade; tone: root.pal.card; width: fade.paper.x; height: fade.height }
            FadePiece { band: fade; tone: root.pal.card; x: fade.paper.x + fade.paper.width; width: fade.width - x; height: fade.height }
            FadePiece { band: fade; tone: root.pal.card; x: fade.paper.x; width: fade.paper.width; height: fade.paper.y }
            FadePiece {
                band: fade; tone: root.pal.card
                x: fade.paper.x; y: fade.paper.y + fade.paper.height
                width: fade.paper.width; height: fade.height - y
            }
            FadePiece {
                objectName: "paperFade"
                band: fade; tone: "#FFFFFF"
                x: fade.paper.x; y: fade.paper.y
                width: fade.paper.width; height: fade.paper.height
            }
        }
        Loader {
            objectName: "quickReply"
            active: root.card.replyArea !== null
            anchors.bottom: parent.bottom
            width: parent.width
            sourceComponent: QuickReplyArea {
                area: root.card.replyArea
                pal: root.pal
                accent: root.card.highlightColor
                opacity: 0
                Component.onCompleted: opacity = 1
                Behavior on opacity { NumberAnimation { duration: Kit.springMs(0.26, 0.85) } }
            }
        }
        ProminentButton {
            id: draftButton
            objectName: "draftButton"
            visible: root.card.focused && root.card.draft
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 22
            buttonHeight: 36
            color: root.card.highlightColor
            implicitWidth: draftLabel.implicitWidth + 28
            onClicked: root.card.editDraft()
            Row {
                id: draftLabel
                anchors.centerIn: parent
                spacing: 7
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 15; height: 15; size: 15
                    weight: 1
                    name: "pencil-edit-01"
                    color: "white"
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Continue Editing This Draft"
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    color: "white"
                }
            }
        }
    }

    // The inline reply takes the foot of the card below the reading area.
    Loader {
        id: inlineSlot
        objectName: "inlineReply"
        active: root.card.inlineReply !== null
        anchors.bottom: parent.bottom
        width: parent.width
        height: item ? item.implicitHeight : 0
        // Clipped while the card comes up from the foot, so it never draws below the reading card.
        clip: item !== null && item.rise > 0
        sourceComponent: InlineReplyCard {
            id: inlineCard
            // How far below its place the card still is; it comes up as it fades in.
            property real rise: root.still ? 0 : implicitHeight
            reply: root.card.inlineReply
            pal: root.pal
            accent: root.card.highlightColor
            still: root.still
            opacity: root.still ? 1 : 0
            transform: Translate { y: inlineCard.rise }
            Component.onCompleted: { opacity = 1; rise = 0 }
            Behavior on opacity { enabled: !root.still; NumberAnimation { duration: Kit.springMs(0.26, 0.85) } }
            Behavior on rise { enabled: !root.still; NumberAnimation { duration: Kit.springMs(0.26, 0.85); easing: Kit.springEasing(0.26, 0.85) } }
        }
    }

    // A closed inline reply leaves as a picture of its last look: down out of the card's foot as it
    // fades, clipped there as it came up. A picture takes no input and outlives its card, which goes
    // at once with its reply.
    Item {
        anchors.fill: parent
        clip: leaving.visible
        Item {
            id: leaving
            objectName: "leavingReply"
            // 0 where the card stood, 1 once it is below the foot and clear.
            property real gone: 0
            visible: picture.taken
            opacity: 1 - gone
            transform: Translate { y: leaving.gone * (root.height - picture.y) }
            SoftShadow {
                anchors.fill: picture
                blur: 14
                offsetY: 4
                cornerRadius: 16
                strength: 0.08
            }
            FramePicture {
                id: picture
                objectName: "leavingPicture"
            }
            NumberAnimation {
                id: leaveMotion
                objectName: "replyLeaving"
                target: leaving
                property: "gone"
                from: 0
                to: 1
                duration: Kit.springMs(0.26, 0.85)
                easing: Kit.springEasing(0.26, 0.85)
                onFinished: picture.clear()
            }
        }
        Connections {
            target: root.card
            function onInlineReplyLeaving() {
                leaveMotion.stop()
                leaving.gone = 0
                const card = inlineSlot.item
                if (!root.still && card && picture.take(card.face, inlineSlot, card.face.radius))
                    leaveMotion.start()
                else
                    picture.clear()
            }
            function onInlineReplyChanged() {
                // A new reply comes up in the place the old one still leaves from.
                if (root.card.inlineReply !== null) {
                    leaveMotion.stop()
                    picture.clear()
                }
            }
        }
    }

    Loader {
        objectName: "summaryCard"
        active: root.card.summary !== null
        anchors.right: parent.right
        anchors.rightMargin: 14
        y: 50
        sourceComponent: SummaryCard {
            summary: root.card.summary
            pal: root.pal
            transformOrigin: Item.TopRight
            opacity: 0
            scale: 0.96
            Component.onCompleted: { opacity = 1; scale = 1 }
            Behavior on opacity { NumberAnimation { duration: Kit.springMs(0.2, 0.85) } }
            Behavior on scale { NumberAnimation { duration: Kit.springMs(0.2, 0.85); easing: Kit.springEasing(0.2, 0.85) } }
        }
    }

    // The toolbar's alerts cover the whole card.
    LabelPromptAlert {
        prompt: root.card.toolbar.labelPrompt
        pal: root.pal
    }
    SnoozePickerAlert {
        picker: root.card.toolbar.snoozePicker
        pal: root.pal
    }
}
