/*
 * Wraps OpenSSL's EVP interface for SHA-256 and AES-256-GCM. seal and open each get a cipher
 * context from newContext, owned by a unique_ptr that frees it on every return or throw. A box is
 * laid out as nonce, ciphertext, tag: open takes the nonce from the first 12 bytes and the tag
 * from the last 16. Library failures throw CryptoError, while a box that is too short or fails
 * authentication only makes open return nullopt.
 */
#include "Core/Security/Crypto.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>

namespace {

struct CipherContextDeleter
{
    void operator()(EVP_CIPHER_CTX *ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

CipherContext newContext()
{
    CipherContext ctx(EVP_CIPHER_CTX_new());
    if (!ctx) {
        throw CryptoError(QStringLiteral("could not allocate a cipher context"));
    }
    return ctx;
}

const unsigned char *bytesOf(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

unsigned char *bytesOf(QByteArray &data)
{
    return reinterpret_cast<unsigned char *>(data.data());
}

} // namespace

SymmetricKey::SymmetricKey(QByteArray bytes) : m_bytes(std::move(bytes))
{
    // Any other size throws, so every SymmetricKey holds exactly the 32 bytes AES-256 needs.
    if (m_bytes.size() != byteCount) {
        throw std::invalid_argument("an AES-256 key has 32 bytes");
    }
}

namespace Crypto {

QByteArray sha256(const QByteArray &data)
{
    QByteArray digest(32, '\0');
    unsigned int length = 0;
    // The reported length must also be 32, the SHA-256 digest size, or the call counts as failed.
    if (EVP_Digest(data.constData(), static_cast<size_t>(data.size()), bytesOf(digest), &length, EVP_sha256(),
                   nullptr) != 1 ||
        length != 32) {
        throw CryptoError(QStringLiteral("SHA-256 failed"));
    }
    return digest;
}

QByteArray seal(const QByteArray &plaintext, const SymmetricKey &key)
{
    // Example: a 5-byte plaintext gives a 33-byte box, with 12 bytes of nonce, 5 of ciphertext and
    // 16 of tag.
    QByteArray box(nonceSize + plaintext.size() + tagSize, '\0');
    unsigned char *nonce = bytesOf(box);
    unsigned char *ciphertext = nonce + nonceSize;
    if (RAND_bytes(nonce, nonceSize) != 1) {
        throw CryptoError(QStringLiteral("could not make a random nonce"));
    }
    const CipherContext ctx = newContext();
    int length = 0;
    // The cipher comes first, then the 12-byte nonce length, and only then the key and nonce,
    // since the length must be set before the nonce is given.
    bool ok = EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, nonceSize, nullptr) == 1 &&
              EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytesOf(key.bytes()), nonce) == 1;
    // An empty plaintext skips the update and still gets a tag computed over nothing.
    if (ok && !plaintext.isEmpty()) {
        ok = EVP_EncryptUpdate(ctx.get(), ciphertext, &length, bytesOf(plaintext), int(plaintext.size())) ==
                 1 &&
             length == plaintext.size();
    }
    // GCM's final step writes no bytes, so length must be 0; the tag is then written right after
    // the ciphertext.
    ok = ok && EVP_EncryptFinal_ex(ctx.get(), ciphertext + plaintext.size(), &length) == 1 && length == 0 &&
         EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, tagSize, ciphertext + plaintext.size()) == 1;
    if (!ok) {
        throw CryptoError(QStringLiteral("AES-GCM sealing failed"));
    }
    return box;
}

std::optional<QByteArray> open(const QByteArray &combined, const SymmetricKey &key)
{
    // Fewer than 28 bytes cannot hold even a nonce and a tag.
    if (combined.size() < nonceSize + tagSize) {
        return std::nullopt;
    }
    const auto *nonce = bytesOf(combined);
    const auto *ciphertext = nonce + nonceSize;
    const qsizetype ciphertextSize = combined.size() - nonceSize - tagSize;
    // The tag is copied out because the control call below takes a writable pointer.
    QByteArray tag = combined.right(tagSize);
    QByteArray plaintext(ciphertextSize, '\0');

    const CipherContext ctx = newContext();
    int length = 0;
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, nonceSize, nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytesOf(key.bytes()), nonce) != 1) {
        throw CryptoError(QStringLiteral("AES-GCM set-up failed"));
    }
    // A failed update gives nullopt, unlike a failed set-up, which throws.
    if (ciphertextSize > 0 &&
        EVP_DecryptUpdate(ctx.get(), bytesOf(plaintext), &length, ciphertext, int(ciphertextSize)) != 1) {
        return std::nullopt;
    }
    // The expected tag has to be set before the final step, which compares it.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, tagSize, tag.data()) != 1) {
        throw CryptoError(QStringLiteral("AES-GCM set-up failed"));
    }
    // The tag is checked here; a wrong key or any changed byte fails.
    if (EVP_DecryptFinal_ex(ctx.get(), bytesOf(plaintext) + ciphertextSize, &length) != 1) {
        return std::nullopt;
    }
    // Plaintext leaves only after the tag check has passed.
    return plaintext;
}

} // namespace Crypto
