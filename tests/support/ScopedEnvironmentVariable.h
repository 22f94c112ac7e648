#pragma once

#include <QByteArray>

#include <optional>

// Sets an environment variable (or unsets it, given nothing) until the object ends, then puts the old
// value back.
class ScopedEnvironmentVariable
{
public:
    ScopedEnvironmentVariable(const char *name, std::optional<QByteArray> value)
        : m_name(name),
          m_saved(qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt)
    {
        apply(value);
    }
    ~ScopedEnvironmentVariable() { apply(m_saved); }
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable &) = delete;
    ScopedEnvironmentVariable &operator=(const ScopedEnvironmentVariable &) = delete;

private:
    void apply(const std::optional<QByteArray> &value)
    {
        if (value) {
            qputenv(m_name, *value);
        } else {
            qunsetenv(m_name);
        }
    }

    const char *m_name;
    std::optional<QByteArray> m_saved;
};
