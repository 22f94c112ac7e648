#include "App/AppState.h"

QCoro::Task<void> AppState::login(QString, QString)
{
    co_return;
}

QCoro::Task<void> AppState::performLogout(bool)
{
    co_return;
}

void AppState::adoptSignedIn(bool signedIn)
{
    setIsLoggedIn(signedIn);
}
