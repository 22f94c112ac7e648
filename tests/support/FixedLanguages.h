#pragma once

#include "Platform/SystemInfo.h"

#include <QStringList>

// A system whose preferred languages the test sets; installed for the object's lifetime.
class FixedLanguages final : public SystemInfo
{
public:
    FixedLanguages() { SystemInfo::setCurrent(this); }
    ~FixedLanguages() override { SystemInfo::setCurrent(nullptr); }
    FixedLanguages(const FixedLanguages &) = delete;
    FixedLanguages &operator=(const FixedLanguages &) = delete;

    QStringList preferredLanguages() const override { return languages; }
    QString currentLocaleIdentifier() const override { return languages.value(0); }

    QStringList languages;
};
