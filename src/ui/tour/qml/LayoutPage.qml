import QtQuick
import Wren.Kit
import Wren.Tour

// The fourth page: the four arrangements of the main window on picture cards; a click applies one.
SetupPage {
    id: root
    required property TourController tour

    readonly property size card: tour.choiceCard(TourController.Layout, width, height)

    objectName: "layoutPage"
    title: "Pick a layout"
    text: "Four ways to lay out your mail. Switch any time from View \u25B8 Layout or Settings."

    Row {
        spacing: 14
        Repeater {
            model: [{ layout: 0, title: "Columns", detail: "Mailboxes, list and message side by side" },
                    { layout: 1, title: "Wide List", detail: "A line a message across the window; open one to read it" },
                    { layout: 2, title: "Compact", detail: "Side by side, with more mail on screen" },
                    { layout: 3, title: "Focus", detail: "Icons only, so the message has the room" }]
            ChoiceCard {
                required property var modelData
                objectName: "layout-" + modelData.title
                title: modelData.title
                detail: modelData.detail
                pictureWidth: root.card.width
                pictureHeight: root.card.height
                selected: root.tour.layout === modelData.layout
                dark: root.dark
                accent: root.tour.accent
                onChosen: root.tour.chooseLayout(modelData.layout)
                LayoutSketch { anchors.fill: parent; layout: modelData.layout; dark: root.dark; accent: root.tour.accent }
            }
        }
    }
}
