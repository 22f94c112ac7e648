/*
 * Drives the bug-report sheet. setMessage stores the typed text and signals only when sendability
 * flips. submit checks the trimmed message and the session's access token, then starts a detached
 * job running runSubmit. That coroutine holds its own shared services and only a QPointer to the
 * controller, so the sheet may close mid-send. If the controller still exists, the outcome goes to
 * sentOK or error and submitting is cleared. canSend and sendLabel are derived from m_submitting
 * and the trimmed message, which is why the setters emit their signals together.
 */
#include "UI/BugReport/BugReportSheetController.h"

#include "Core/Concurrency/Job.h"
#include "UI/BugReport/BugReportContext.h"
#include "UI/Shared/ErrorText.h"
#include "UI/Shared/Localized.h"
#include "UI/Shared/UserText.h"

namespace {

// Counted on the trimmed text: "  abc  " trims to 3 characters and cannot be sent, "abcd" can.
constexpr qsizetype minimumMessageLength = 4;

} // namespace

BugReportSheetController::BugReportSheetController(std::shared_ptr<APIClientProtocol> api,
                                                   std::shared_ptr<SessionManager> session,
                                                   std::shared_ptr<DeviceIdentityService> identity,
                                                   QObject *parent)
    : QObject(parent), m_api(std::move(api)), m_session(std::move(session)), m_identity(std::move(identity))
{}

void BugReportSheetController::submit()
{
    const std::optional<QString> trimmed = sendableMessage();
    // A second tap while a report is on its way, or after one succeeded, is ignored, so the sheet
    // sends at most one report.
    if (!trimmed || m_submitting || m_sentOK) {
        return;
    }
    const std::optional<QString> token = m_session->accessToken();
    if (!token) {
        setError(localized(m_language, u"not signed in.", u"未登录。"));
        return;
    }
    // submitting is set before the job starts so canSend drops at once, and the earlier failure is
    // cleared for the new attempt.
    setSubmitting(true);
    setError(std::nullopt);

    // The job captures copies of the text and shared services and only a guarded pointer to this
    // object, so nothing it uses is freed with the sheet.
    const QPointer<BugReportSheetController> self(this);
    auto api = m_api;
    auto identity = m_identity;
    const QString message = *trimmed;
    const QString sentToken = *token;
    // Nobody cancels the send: closing the sheet lets it finish unseen.
    Job<void>::start([self, message, sentToken, api, identity](std::stop_token) {
        return runSubmit(self, message, sentToken, api, identity);
    });
}

QCoro::Task<void> BugReportSheetController::runSubmit(QPointer<BugReportSheetController> self,
                                                      QString message, QString token,
                                                      std::shared_ptr<APIClientProtocol> api,
                                                      std::shared_ptr<DeviceIdentityService> identity)
{
    std::exception_ptr failure;
    try {
        const QString deviceID = identity->getOrCreateID();
        auto sending = api->submitBugReport(message, BugReportContext::current(), token, deviceID);
        co_await sending;
    } catch (...) {
        failure = std::current_exception();
    }
    // The controller may have been destroyed during the await; the outcome is then dropped.
    if (!self) {
        co_return;
    }
    if (failure) {
        // The message stays in the editor for another try.
        self->setError(ErrorText::localizedDescription(failure));
    } else {
        self->setSentOK(true);
    }
    // Cleared after the outcome is stored, so the label returns to "send" only once sentOK or
    // error is known.
    self->setSubmitting(false);
}

std::optional<QString> BugReportSheetController::sendableMessage() const
{
    QString trimmed = UserText::trimmingBlanksAndLineBreaks(m_message);
    if (UserText::characterCount(trimmed) < minimumMessageLength) {
        return std::nullopt;
    }
    return trimmed;
}

void BugReportSheetController::setLanguageRawValue(const QString &raw)
{
    const AppLanguage language = AppLanguages::fromSetting(raw);
    if (m_language != language) {
        m_language = language;
        emit languageChanged();
        emit sendLabelChanged();
    }
}

void BugReportSheetController::setMessage(const QString &message)
{
    if (m_message == message) {
        return;
    }
    // Compared before and after, so canSendChanged fires only when the button actually flips, not
    // on every keystroke.
    const bool couldSend = canSend();
    m_message = message;
    emit messageChanged();
    if (canSend() != couldSend) {
        emit canSendChanged();
    }
}

bool BugReportSheetController::canSend() const
{
    return !m_submitting && sendableMessage().has_value();
}

QString BugReportSheetController::contextLine() const
{
    return BugReportContext::current();
}

QString BugReportSheetController::attachLine() const
{
    return texts().attachPrefix + contextLine();
}

QString BugReportSheetController::sendLabel() const
{
    const BugReportTexts shown = texts();
    return m_submitting ? shown.sending : shown.send;
}

void BugReportSheetController::setSubmitting(bool value)
{
    if (m_submitting == value) {
        return;
    }
    m_submitting = value;
    emit submittingChanged();
    emit sendLabelChanged();
    // canSend depends on submitting only when the message is long enough; otherwise it stays false
    // and needs no signal.
    if (sendableMessage()) {
        emit canSendChanged();
    }
}

void BugReportSheetController::setSentOK(bool value)
{
    if (m_sentOK != value) {
        m_sentOK = value;
        emit sentOKChanged();
    }
}

void BugReportSheetController::setError(std::optional<QString> error)
{
    if (m_error != error) {
        m_error = std::move(error);
        emit errorChanged();
    }
}
