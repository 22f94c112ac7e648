#pragma once

#include <QString>
#include <QUuid>

// UUID texts are upper case without braces, e.g. "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".
inline QString uuidString(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

inline QString newUuidString()
{
    return uuidString(QUuid::createUuid());
}
