#pragma once

#include "App/AppLanguage.h"
#include "Core/API/APIError.h"
#include "Core/API/APIModels.h"

#include <QString>

#include <optional>

// What the referral card derives from the loaded status and the service's answers.
namespace ReferralCardPresenter {

// The web site root (scheme and host of websiteURL), "/?ref=" and the code as a query value. None without
// a status, without a code, with an empty code or without a usable web site address.
std::optional<QString> shareURL(const std::optional<ReferralStatus> &status, const QString &websiteURL);
// How many friends signed up; empty without a status.
QString slotsLine(const std::optional<ReferralStatus> &status, AppLanguage language);
// The credit line once the user's own credit was paid out; none before.
std::optional<QString> payoutLine(const ReferralStatus &status, AppLanguage language);

// The code as it is sent: blanks trimmed from both ends, upper-cased.
QString normalizedCode(const QString &typed);
// Whether the typed code, trimmed, has 4 to 16 user-perceived characters.
bool isRedeemableLength(const QString &typed);

// The success line for a credit in cents, counted in whole dollars (rounded toward zero).
QString creditMessage(qint64 creditCents, AppLanguage language);
// The card's own text for a refusal it knows, else the service error's user message.
QString mapRedeemError(const APIError &error, AppLanguage language);

} // namespace ReferralCardPresenter
