#pragma once

#include "Core/Concurrency/ErrorBase.h"

#include <QByteArray>

#include <optional>

// A 256-bit key for AES-GCM.
class SymmetricKey
{
public:
    static constexpr int byteCount = 32;
    // bytes must hold exactly 32 bytes.
    explicit SymmetricKey(QByteArray bytes);
    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// The cryptographic library failed (not a wrong key or damaged data: those make open give nullopt).
class CryptoError final : public ErrorBase
{
public:
    explicit CryptoError(QString what) : m_what(std::move(what)) {}
    QString description() const override { return m_what; }

private:
    QString m_what;
};

namespace Crypto {

constexpr int nonceSize = 12;
constexpr int tagSize = 16;

QByteArray sha256(const QByteArray &data);

// AES-256-GCM with a fresh random nonce and no associated data, in the combined form
// nonce (12) + ciphertext (as long as the plaintext) + tag (16).
QByteArray seal(const QByteArray &plaintext, const SymmetricKey &key);
// The plaintext of a combined box; nullopt when it is shorter than 28 bytes or fails authentication.
std::optional<QByteArray> open(const QByteArray &combined, const SymmetricKey &key);

} // namespace Crypto
