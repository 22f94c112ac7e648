import QtQuick

// Stands in for the dashboard until it lands: the screen shown while a user is signed in. It fills its
// parent and reads the application state itself.
Item {
    objectName: "dashboardView"
}
