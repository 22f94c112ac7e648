#pragma once

#include "App/AppLanguage.h"

#include <QString>

// The sign-out card's explanation, naming this machine.
QString signOutConfirmationMessage(AppLanguage language);
