import QtQuick
import Wren.Kit
import Wren.Tour

// The second page: the providers to add a first account with, or the accounts added so far and a
// button for another. Every button opens the add-account sheet; the page signs in to nothing.
SetupPage {
    id: root
    required property TourController tour

    readonly property var accounts: tour.realAccounts
    readonly property int count: accounts.length
    readonly property real span: Math.max(width - 80, 320)
    readonly property real column: Math.min((span - 10) / 2, 196)

    objectName: "accountsPage"
    symbol: count === 0 ? "person.crop.circle.badge.plus" : "person.crop.circle.badge.checkmark"
    title: count === 0 ? "Add your first account" : count === 1 ? "1 account added" : count + " accounts added"
    text: count === 0 ? "Wrenfield signs in to your provider directly. There's no Wrenfield account to make, and nothing passes through a server of ours."
                      : "Your mail is on its way in. Add another account now, or any time from Settings."

    Grid {
        visible: root.count === 0
        columns: 2
        columnSpacing: 10
        rowSpacing: 10
        Repeater {
            model: root.tour.providers
            ProviderRow {
                required property var modelData
                width: root.column
                kind: modelData.kind
                title: modelData.title
                dark: root.dark
                compact: root.compact
                onClicked: root.tour.addAccount(kind)
            }
        }
    }
    Column {
        visible: root.count > 0
        width: Math.min(root.span, 380)
        spacing: 12
        Item {
            readonly property int rows: root.compact ? 3 : 5
            width: parent.width
            height: root.count > rows ? rows * 49 : list.height
            SetupCardFace {
                anchors.fill: parent
                dark: root.dark
            }
            Flickable {
                anchors.fill: parent
                contentHeight: list.height
                clip: true
                interactive: contentHeight > height
                boundsBehavior: Flickable.StopAtBounds
                Column {
                    id: list
                    width: parent.width
                    Repeater {
                        model: root.accounts
                        Column {
                            required property var modelData
                            required property int index
                            width: list.width
                            RowDivider { visible: index > 0; width: parent.width; inset: 52; dark: root.dark }
                            AccountRow { width: parent.width; account: modelData; dark: root.dark; accent: root.tour.accent }
                        }
                    }
                }
            }
        }
        SetupButton {
            objectName: "addAnotherAccount"
            anchors.right: parent.right
            look: "small"
            symbol: "plus"
            text: "Add Account"
            dark: root.dark
            onClicked: root.tour.addAccount("")
        }
    }
}
