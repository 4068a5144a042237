import QtQuick
import Wren.Kit
import Wren.Tour

// The seventh page: Ctrl shortcuts like most desktop apps, or single keys like Gmail.
SetupPage {
    id: root
    required property TourController tour

    readonly property size card: tour.choiceCard(TourController.Shortcuts, width, height)

    objectName: "shortcutsPage"
    title: "Keyboard shortcuts"
    text: "Use Ctrl shortcuts like other apps, or single keys like Gmail. Every shortcut is listed in Settings."

    Row {
        spacing: 14
        Repeater {
            model: [{ scheme: 0, title: "Desktop style", detail: "Like most desktop apps" },
                    { scheme: 1, title: "Single keys", detail: "Like Gmail" }]
            ChoiceCard {
                required property var modelData
                objectName: "shortcuts-" + modelData.title
                title: modelData.title
                detail: modelData.detail
                pictureWidth: root.card.width
                pictureHeight: root.card.height
                selected: root.tour.shortcutScheme === modelData.scheme
                dark: root.dark
                accent: root.tour.accent
                onChosen: root.tour.chooseShortcutScheme(modelData.scheme)
                KeySketch { anchors.fill: parent; keys: root.tour.keyCaps(modelData.scheme); dark: root.dark }
            }
        }
    }
}
