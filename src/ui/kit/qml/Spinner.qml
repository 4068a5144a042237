import QtQuick
import QtQuick.Controls

// The small progress spinner of a running sign-in.
BusyIndicator {
    implicitWidth: 18
    implicitHeight: 18
    running: visible
}
