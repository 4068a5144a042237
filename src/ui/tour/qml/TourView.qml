import QtQuick
import Wren.Kit
import Wren.Tour

// The first-run tour over the whole window: one page at a time, the dashes above, back and forward
// below. It takes every click while shown; Return presses its forward button (on the first page the
// start button) unless a focused control takes it, and Escape closes a tour shown again after the
// first run.
FocusScope {
    id: root
    required property TourController tour
    property bool dark
    property bool still: false

    readonly property int page: tour.page
    readonly property bool features: page === TourController.Features
    readonly property real room: tour.roomHeight(page, height)
    readonly property bool compact: tour.compact(room)

    objectName: "tourView"
    focus: true
    Keys.onReturnPressed: onward()
    Keys.onEnterPressed: onward()
    // Escape and the arrows stop here, so nothing beneath moves while the tour shows; Tab walks on.
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Escape)
            tour.leave()
        event.accepted = event.key !== Qt.Key_Tab && event.key !== Qt.Key_Backtab
    }

    function onward() {
        if (page === TourController.Welcome)
            tour.go(TourController.Accounts)
        else
            tour.onward()
    }

    // A new tour each time it is shown: it opens on the start page and takes the keyboard.
    Component.onCompleted: {
        tour.openOnStartPage()
        // Opening on another page has already brought it in.
        if (!slots.itemAt(current).sourceComponent)
            turn()
        forceActiveFocus()
    }
    onTourChanged: {
        tour.openOnStartPage()
        forceActiveFocus()
    }

    Rectangle {
        objectName: "tourBackground"
        anchors.fill: parent
        color: root.dark ? "black" : "white"
    }
    // Every click on the tour stays in it.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: wheel => wheel.accepted = true
    }

    // Two places for pages: the one shown and, while the tour moves, the one it leaves. The new page
    // comes in from the side it was reached from as the old one leaves the other way, both fading, the
    // new one sharpening as the old one blurs.
    property int current: 0
    // Seconds into the last page change.
    property real motionTime: 0
    readonly property real blurReach: tour.pageBlurReach()
    readonly property var pageComponents: [welcome, accounts, look, layoutPage, inbox, ai, shortcuts, notifications,
                                           featuresPage, done]

    function turn() {
        // A page set while the view is still being made is brought in once it is complete.
        if (slots.count < 2)
            return
        motion.stop()
        current = 1 - current
        const slot = slots.itemAt(current)
        slot.pageNumber = page
        slot.sourceComponent = pageComponents[page]
        motionTime = 0
        motion.start()
    }
    onPageChanged: turn()
    NumberAnimation {
        id: motion
        objectName: "pageMotion"
        target: root
        property: "motionTime"
        from: 0
        to: root.tour.pageMotionSeconds()
        duration: to * 1000
        onFinished: slots.itemAt(1 - root.current).sourceComponent = undefined
    }
    Repeater {
        id: slots
        model: 2
        Loader {
            id: slot
            required property int index
            property int pageNumber: 0
            readonly property bool entering: root.current === index
            readonly property var motion: root.tour.pageMotion(root.motionTime, root.tour.forward, entering,
                                                                      root.still)
            objectName: entering ? "tourPage" : "leavingPage"
            enabled: entering
            y: pageNumber === TourController.Welcome ? 0 : 48
            width: root.width
            height: root.tour.roomHeight(pageNumber, root.height)
            x: motion.shift
            opacity: motion.opacity
            // Blurred only while the blur shows and a shader can draw it: the software backend draws
            // none, and at rest the page draws as it is, crisp.
            layer.enabled: item !== null && motion.blur > 0 && GraphicsInfo.api !== GraphicsInfo.Software
            layer.sourceRect: Qt.rect(-root.blurReach, -root.blurReach, width + 2 * root.blurReach,
                                      height + 2 * root.blurReach)
            layer.smooth: true
            layer.effect: PageBlur { objectName: "pageBlur"; radius: slot.motion.blur }
        }
    }

    // The chrome: dashes on top, the buttons along the bottom; none on the welcome page.
    Item {
        objectName: "tourChrome"
        anchors.fill: parent
        visible: opacity > 0
        opacity: root.page === TourController.Welcome ? 0 : 1
        Behavior on opacity { NumberAnimation { duration: Kit.springMs(0.45, 1); easing: Kit.springEasing(0.45, 1) } }

        SetupDashes {
            objectName: "tourDashes"
            anchors.horizontalCenter: parent.horizontalCenter
            y: (48 - height) / 2
            count: 8
            current: root.page - 1
            accent: root.tour.accent
            dark: root.dark
            opacity: root.page === TourController.Done ? 0 : 1
        }
        Column {
            visible: !root.features
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 32
            spacing: 12
            Item {
                anchors.horizontalCenter: parent.horizontalCenter
                width: link.implicitWidth
                height: 24
                SetupButton {
                    id: link
                    objectName: "tourLink"
                    visible: root.tour.linkTitle !== ""
                    look: "link"
                    text: root.tour.linkTitle
                    dark: root.dark
                    onClicked: root.tour.followLink()
                }
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 10
                SetupButton {
                    objectName: "tourBack"
                    look: "circle"
                    symbol: "chevron.left"
                    symbolSize: 13
                    accessibleName: "Back"
                    dark: root.dark
                    visible: !root.features
                    onClicked: root.tour.back()
                }
                SetupButton {
                    objectName: "tourForward"
                    look: "primary"
                    text: root.tour.forwardTitle
                    dark: root.dark
                    enabled: root.tour.forwardEnabled
                    visible: !root.features
                    onClicked: root.tour.onward()
                }
            }
        }
        // On the features page the buttons sit in the bottom corners, over the grid.
        SetupButton {
            objectName: "tourBack"
            visible: root.features
            anchors.left: parent.left
            anchors.leftMargin: 28
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 26
            look: "circle"
            symbol: "chevron.left"
            symbolSize: 13
            accessibleName: "Back"
            dark: root.dark
            onClicked: root.tour.back()
        }
        SetupButton {
            objectName: "tourForward"
            visible: root.features
            anchors.right: parent.right
            anchors.rightMargin: 28
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 26
            look: "primary"
            text: root.tour.forwardTitle
            dark: root.dark
            onClicked: root.tour.onward()
        }
    }

    Component { id: welcome; WelcomePage { tour: root.tour; dark: root.dark; still: root.still; onStart: root.tour.go(TourController.Accounts) } }
    Component { id: accounts; AccountsPage { tour: root.tour; dark: root.dark; still: root.still; compact: root.compact } }
    Component { id: look; LookPage { tour: root.tour; dark: root.dark; still: root.still; compact: root.compact } }
    Component { id: layoutPage; LayoutPage { tour: root.tour; dark: root.dark; still: root.still; compact: root.compact } }
    Component { id: inbox; InboxPage { tour: root.tour; dark: root.dark; still: root.still; compact: root.compact } }
    Component { id: ai; AIPage { tour: root.tour; dark: root.dark; still: root.still; compact: root.compact } }
    Component { id: shortcuts; ShortcutsPage { tour: root.tour; dark: root.dark; still: root.still; compact: root.compact } }
    Component { id: notifications; NotificationsPage { dark: root.dark; still: root.still; compact: root.compact } }
    Component { id: featuresPage; FeaturesPage { dark: root.dark; still: root.still; compact: root.compact } }
    Component { id: done; DonePage { tour: root.tour; dark: root.dark; still: root.still; compact: root.compact } }
}
