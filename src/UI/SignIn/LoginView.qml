import QtQuick
import QtQuick.Controls.Basic
import Quorvane.App
import Quorvane.UI.Components

// The sign-in screen, shown while nobody is signed in: the address and password, the last sign-in error,
// and links to the web site's sign-up and password-reset pages. Return in a field does nothing.
Rectangle {
    id: root

    objectName: "loginView"
    color: Theme.color.bg

    LoginForm {
        id: form
    }

    // A plain link into the web site: underlined green text.
    component WebLink: QVText {
        id: link

        property string path

        font.pixelSize: 12
        font.weight: Font.Medium
        font.underline: true
        color: Theme.color.green
        Accessible.role: Accessible.Link
        Accessible.name: text
        Accessible.onPressAction: AppState.openWebsitePage(path)
        activeFocusOnTab: true
        KeyActivation.onActivated: AppState.openWebsitePage(path)

        QVFocusRing {
            cornerRadius: 4
        }

        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: AppState.openWebsitePage(link.path)
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.height + 2 * column.y
        boundsBehavior: Flickable.StopAtBounds
        FocusReveal.enabled: true
        ScrollBar.vertical: QVScrollIndicator {}

        Column {
            id: column
            // At most 460 wide with its padding of 32 on each side.
            width: Math.min(scroller.width, 460) - 64
            x: (scroller.width - width) / 2
            y: 48
            spacing: 24

            Column {
                width: parent.width
                topPadding: 8
                spacing: 10

                QVText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "quorvane"
                    font.pixelSize: 34
                    font.weight: Font.ExtraBold
                    font.letterSpacing: -1
                    color: Theme.color.ink
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 4

                    QVText {
                        text: form.texts.tagline
                        font.pixelSize: 15
                        color: Theme.color.muted
                    }
                    QVText {
                        text: form.texts.taglineEnd
                        font.pixelSize: 15
                        color: Theme.color.green
                    }
                }
            }

            Rectangle {
                objectName: "signInCard"
                width: parent.width
                height: fields.implicitHeight
                radius: 20
                color: Theme.color.card

                QVCardShadow {
                    z: -1
                    cornerRadius: parent.radius
                }

                Column {
                    id: fields
                    width: parent.width
                    padding: 24
                    spacing: 18

                    readonly property real innerWidth: width - 2 * padding

                    FieldLabel {
                        id: emailCaption
                        text: form.texts.email
                    }
                    QVTextFieldStyle {
                        objectName: "emailField"
                        caption: emailCaption.text
                        width: fields.innerWidth
                        placeholderText: "you@example.com"
                        inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase | Qt.ImhEmailCharactersOnly
                        onTextChanged: form.email = text
                    }
                    FieldLabel {
                        id: passwordCaption
                        text: form.texts.password
                    }
                    QVTextFieldStyle {
                        objectName: "passwordField"
                        caption: passwordCaption.text
                        width: fields.innerWidth
                        placeholderText: "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022"
                        echoMode: TextInput.Password
                        passwordCharacter: "\u2022"
                        onTextChanged: form.password = text
                    }
                    QVText {
                        objectName: "loginError"
                        visible: AppState.loginErrorMessage !== ""
                        width: fields.innerWidth
                        wrapMode: Text.Wrap
                        text: AppState.loginErrorMessage
                        font.pixelSize: 12
                        color: Theme.color.red
                    }
                    Row {
                        width: fields.innerWidth
                        spacing: 8

                        Rectangle {
                            width: 18
                            height: 18
                            radius: 9
                            color: Qt.rgba(Theme.color.green.r, Theme.color.green.g, Theme.color.green.b, 0.12)

                            QVIcon {
                                anchors.centerIn: parent
                                name: "lock.shield"
                                size: 12
                                color: Theme.color.greenDark
                            }
                        }
                        QVText {
                            objectName: "trustedDeviceNote"
                            width: parent.width - 18 - parent.spacing
                            wrapMode: Text.Wrap
                            text: form.trustedDeviceNote(AppState.language)
                            font.pixelSize: 11
                            color: Theme.color.muted3
                        }
                    }
                    GreenPillButtonStyle {
                        id: signIn
                        objectName: "signInButton"
                        width: fields.innerWidth
                        enabled: !AppState.isAuthenticating && form.canSubmit
                        text: AppState.isAuthenticating ? form.texts.signingIn : form.texts.signIn
                        onClicked: form.submit()

                        contentItem: Item {
                            implicitWidth: label.implicitWidth
                            implicitHeight: label.implicitHeight

                            Row {
                                id: label
                                anchors.centerIn: parent
                                spacing: 8

                                QVProgressSpinner {
                                    objectName: "signInSpinner"
                                    visible: AppState.isAuthenticating
                                    anchors.verticalCenter: parent.verticalCenter
                                    size: 14
                                    lineWidth: 2
                                    color: "white"
                                    language: AppState.language
                                }
                                QVText {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: signIn.text
                                    font: signIn.font
                                    color: "white"
                                }
                            }
                        }
                    }
                }
            }

            Column {
                width: parent.width
                topPadding: 4
                spacing: 12

                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 16

                    WebLink {
                        objectName: "createAccountLink"
                        text: form.texts.createAccount
                        path: "signup"
                    }
                    QVText {
                        text: "·"
                        font.pixelSize: 12
                        font.weight: Font.Medium
                        color: Theme.color.muted4
                    }
                    WebLink {
                        objectName: "forgotPasswordLink"
                        text: form.texts.forgotPassword
                        path: "forgot-password"
                    }
                }
                QVText {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: form.texts.terms
                    font.pixelSize: 11
                    color: Theme.color.muted4
                }
            }
        }
    }
}
