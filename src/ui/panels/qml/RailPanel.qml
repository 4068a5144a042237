import QtQuick
import Wren.Kit
import Wren.Panels

// The rail section's panel in place of the mail columns; a new one each time a section is entered.
// Each section keeps the model it was made with until it goes.
Item {
    id: root
    required property RailPanels panels
    property var pal: Kit.light

    Repeater {
        model: root.panels.contacts ? [root.panels.contacts] : []
        delegate: ContactsSection {
            required property var modelData
            width: root.width; height: root.height
            contacts: modelData; panels: root.panels; pal: root.pal
        }
    }
    Repeater {
        model: root.panels.notes ? [root.panels.notes] : []
        delegate: NotesSection {
            required property var modelData
            width: root.width; height: root.height
            notes: modelData; panels: root.panels; pal: root.pal
        }
    }
    Repeater {
        model: root.panels.templates ? [root.panels.templates] : []
        delegate: TemplatesSection {
            required property var modelData
            width: root.width; height: root.height
            templates: modelData; panels: root.panels; pal: root.pal
        }
    }
}
