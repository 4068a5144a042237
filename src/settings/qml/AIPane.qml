import QtQuick
import Wren.Kit
import Wren.Settings

// The language model behind the assistant: the provider, its key, address and model, the agent's
// state, and a test request; under it what the assistant writes. Every change is stored at once; the
// key after a pause in typing.
Column {
    id: root
    required property SettingsController frame
    property var pal: Kit.light
    property bool dark: false
    readonly property color orange: dark ? "#FF9F0A" : "#FF9500"

    AIPaneController { id: paneRules; frame: root.frame }

    SettingsGroup {
        pal: root.pal
        title: "The AI"
        footer: paneRules.footer

        SettingsRow {
            pal: root.pal
            title: "Use"
            DropPicker {
                objectName: "picker:Use"
                width: 260
                pal: root.pal
                dark: root.dark
                groups: paneRules.providerGroups
                selection: paneRules.pickerSelection
                title: raw => paneRules.providerTitle(raw)
                detail: raw => paneRules.providerDetail(raw)
                aiProvider: raw => raw
                // The picker keeps what was clicked; it shows what the pane says is chosen.
                onChosen: raw => {
                    paneRules.choose(raw)
                    selection = Qt.binding(() => paneRules.pickerSelection)
                }
            }
        }
        SettingsRow {
            visible: paneRules.provider === "custom"
            pal: root.pal
            title: "API address"
            detail: "Any service that answers like OpenAI's chat API."
            SheetField {
                objectName: "field:API address"
                width: 260
                pal: root.pal
                placeholder: "https://ai.example.com/v1"
                text: paneRules.customBaseURL
                onEdited: text => paneRules.customBaseURL = text
            }
        }
        SettingsRow {
            visible: paneRules.kind === "hosted"
            pal: root.pal
            title: "API key"
            detail: paneRules.keyDetail
            Column {
                spacing: 4
                SheetField {
                    objectName: "field:API key"
                    width: 260
                    pal: root.pal
                    secret: true
                    placeholder: paneRules.keyPlaceholder
                    text: paneRules.key
                    onEdited: text => paneRules.key = text
                }
                LinkButton {
                    objectName: "keyLink"
                    visible: paneRules.keyLink !== ""
                    anchors.right: parent.right
                    fontSize: 11.5
                    text: paneRules.keyLink
                    onClicked: paneRules.openKeyPage()
                }
            }
        }
        SettingsRow {
            visible: paneRules.kind === "ollama"
            pal: root.pal
            title: "Ollama address"
            SheetField {
                objectName: "field:Ollama address"
                width: 260
                pal: root.pal
                text: paneRules.ollamaURL
                onEdited: text => paneRules.ollamaURL = text
            }
        }
        SettingsRow {
            visible: paneRules.kind === "agent" && paneRules.agentState === "found"
            pal: root.pal
            title: "Found"
            detail: paneRules.agentText
            Text {
                objectName: "agentPath"
                width: Math.min(implicitWidth, 260)
                horizontalAlignment: Text.AlignRight
                text: paneRules.agentPath
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                maximumLineCount: 1
                font.family: "monospace"
                font.pointSize: 11.5 * 0.75
                color: root.pal.text2
            }
        }
        Text {
            objectName: "orangeNote"
            visible: text !== ""
            width: parent.width
            text: paneRules.kind === "agent" && paneRules.agentState === "missing" ? paneRules.agentText : paneRules.appleNote
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pointSize: 11.5 * 0.75
            color: root.orange
        }
        Row {
            visible: paneRules.kind === "agent" && paneRules.agentState === "looking"
            spacing: 6
            Spinner {
                anchors.verticalCenter: parent.verticalCenter
                width: 12; height: 12
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: paneRules.agentText
                textFormat: Text.PlainText
                font.pointSize: 11.5 * 0.75
                color: root.pal.text2
            }
        }
        SettingsRow {
            visible: ["hosted", "ollama", "agent"].includes(paneRules.kind)
            pal: root.pal
            title: "Model"
            detail: paneRules.modelsNote
            Row {
                spacing: 6
                SheetField {
                    objectName: "field:Model"
                    anchors.verticalCenter: parent.verticalCenter
                    width: paneRules.suggestions.length > 0 ? 226 : 260
                    pal: root.pal
                    placeholder: paneRules.modelPlaceholder
                    text: paneRules.model
                    onEdited: text => paneRules.model = text
                }
                DropMenu {
                    objectName: "modelMenu"
                    visible: paneRules.suggestions.length > 0
                    anchors.verticalCenter: parent.verticalCenter
                    pal: root.pal
                    help: "Choose a model"
                    alignment: "trailing"
                    minWidth: 240
                    matchWidth: false
                    items: () => paneRules.menuRows.map(row => row.kind === "divider" ? row
                        : Object.assign({}, row, { action: () => paneRules.model = row.model }))
                    Rectangle {
                        width: 24; height: 22
                        radius: 6
                        color: root.dark ? Qt.rgba(1, 1, 1, 0.10) : "white"
                        border.width: 0.5
                        border.color: Qt.rgba(root.pal.text.r, root.pal.text.g, root.pal.text.b, 0.12)
                        Icon {
                            anchors.centerIn: parent
                            symbol: true
                            name: "chevron.up.chevron.down"
                            size: 10
                            weight: 1.3
                            color: root.pal.text
                        }
                    }
                }
            }
        }
        Row {
            // Nothing to test until a choice that runs here is made.
            visible: paneRules.kind !== "off" && paneRules.pickerSelection !== ""
            width: parent.width
            spacing: 10
            SecondaryButton {
                objectName: "testButton"
                anchors.verticalCenter: parent.verticalCenter
                pal: root.pal
                enabled: !paneRules.testing
                text: paneRules.testing ? "Testing…" : "Test"
                onClicked: paneRules.test()
            }
            TextEdit {
                objectName: "testResult"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 100
                readOnly: true
                selectByMouse: true
                text: paneRules.testResult
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                font.pointSize: 11.5 * 0.75
                color: root.pal.text2
            }
        }
    }
    AIWritingPane { pal: root.pal; dark: root.dark; rules: paneRules }
}
