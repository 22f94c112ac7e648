#pragma once

#include "App/AppLanguage.h"
#include "Core/API/APIClientProtocol.h"
#include "Core/Auth/SessionManager.h"
#include "Core/Device/DeviceIdentityService.h"
#include "UI/BugReport/BugReportTexts.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

// The bug-report sheet's own state: the message as typed and its one send. Made by the sheet's view and
// destroyed with it; closing the sheet while a report is being sent does not stop the send, whose end then
// touches nothing.
class BugReportSheetController final : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++ with its services, one for each view")
    // The setting "appLanguage" ("english", "chinese"; anything else follows the system).
    Q_PROPERTY(QString language READ languageRawValue WRITE setLanguageRawValue NOTIFY languageChanged)
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY messageChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY submittingChanged)
    Q_PROPERTY(bool sentOK READ sentOK NOTIFY sentOKChanged)
    // The last failure, shown under the editor; empty when there is none.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    // The send button: enabled with at least 4 characters after trimming, while nothing is being sent.
    Q_PROPERTY(bool canSend READ canSend NOTIFY canSendChanged)
    // The context sent with the report; the same in both languages.
    Q_PROPERTY(QString contextLine READ contextLine CONSTANT)
    // The attach prefix followed by the context line, as the context row shows it.
    Q_PROPERTY(QString attachLine READ attachLine NOTIFY languageChanged)
    // The send button's label: "send report", or "sending…" while sending.
    Q_PROPERTY(QString sendLabel READ sendLabel NOTIFY sendLabelChanged)
    // The fixed texts, in the sheet's language.
    Q_PROPERTY(BugReportTexts texts READ texts NOTIFY languageChanged)

public:
    BugReportSheetController(std::shared_ptr<APIClientProtocol> api, std::shared_ptr<SessionManager> session,
                             std::shared_ptr<DeviceIdentityService> identity, QObject *parent = nullptr);

    // Sends the trimmed message with the context line; without a stored access token it only says
    // "not signed in.". Does nothing while the message is too short, while sending and once sent.
    Q_INVOKABLE void submit();

    QString languageRawValue() const { return AppLanguages::rawValue(m_language); }
    void setLanguageRawValue(const QString &raw);
    const QString &message() const { return m_message; }
    void setMessage(const QString &message);
    bool submitting() const { return m_submitting; }
    bool sentOK() const { return m_sentOK; }
    QString error() const { return m_error.value_or(QString()); }
    bool canSend() const;
    // Read afresh every time, as the report sends it.
    QString contextLine() const;
    QString attachLine() const;
    QString sendLabel() const;
    BugReportTexts texts() const { return BugReportTexts::in(m_language); }

signals:
    void languageChanged();
    void messageChanged();
    void submittingChanged();
    void sentOKChanged();
    void errorChanged();
    void canSendChanged();
    void sendLabelChanged();

private:
    static QCoro::Task<void> runSubmit(QPointer<BugReportSheetController> self, QString message,
                                       QString token, std::shared_ptr<APIClientProtocol> api,
                                       std::shared_ptr<DeviceIdentityService> identity);
    // The trimmed message when it is long enough to send.
    std::optional<QString> sendableMessage() const;
    void setSubmitting(bool value);
    void setSentOK(bool value);
    void setError(std::optional<QString> error);

    const std::shared_ptr<APIClientProtocol> m_api;
    const std::shared_ptr<SessionManager> m_session;
    const std::shared_ptr<DeviceIdentityService> m_identity;

    AppLanguage m_language = AppLanguage::system;
    QString m_message;
    bool m_submitting = false;
    bool m_sentOK = false;
    std::optional<QString> m_error;
};
