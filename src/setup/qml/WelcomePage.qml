import QtQuick
import Wren.Kit
import Wren.Setup

// The tour's first page: the backdrop, the headline, the providers line, the start button and the
// footnote, placed from the page's layout.
Item {
    id: root
    required property TourController tour
    property bool dark
    property bool still: false
    signal start()

    readonly property var layout: tour.welcomeLayout(width, height)

    objectName: "welcomePage"

    WelcomeBackdrop {
        objectName: "welcomeBackdrop"
        anchors.fill: parent
        dark: root.dark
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
            Text {
                id: headline
                objectName: "welcomeHeadline"
                width: parent.width
                text: "All your mail. One window."
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 2
                fontSizeMode: Text.HorizontalFit
                minimumPointSize: root.layout.headlineSize * 0.8 * 0.75
                font.pointSize: (root.layout.headlineSize) * 0.75
                font.weight: Font.Bold
                font.letterSpacing: -0.024 * root.layout.headlineSize
                color: root.dark ? Qt.rgba(0.9, 0.9, 0.9, 1) : "#1E1E22"
                Accessible.role: Accessible.Heading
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
