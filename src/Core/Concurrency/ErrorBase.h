#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <mutex>

// Every error type of the client is a value type thrown as an exception and derived from this base.
class ErrorBase : public std::exception
{
public:
    ErrorBase() = default;
    // Copies start with an empty cache of their own: the cached text is built once per object.
    ErrorBase(const ErrorBase &) noexcept : std::exception() {}
    ErrorBase &operator=(const ErrorBase &) noexcept { return *this; }
    ~ErrorBase() override = default;

    // English text for logs and lower layers; interface texts come from each error's own messages.
    virtual QString description() const = 0;
    // Safe to call from several threads on one error object.
    const char *what() const noexcept override;

private:
    mutable std::once_flag m_whatOnce;
    mutable QByteArray m_what;
};

// Thrown where a cancelled job reaches a suspension point.
class CancellationError final : public ErrorBase
{
public:
    QString description() const override { return QStringLiteral("CancellationError"); }
};

// Text for any caught exception: the description of ours, what() of others.
QString describeException(const std::exception_ptr &error);
