/*
 * Generates, with OpenSSL, a fresh P-256 certificate authority and a server certificate signed by
 * it, and returns both certificates and the server key as PEM text. generate makes the self-signed
 * authority first, with serial 1. It then makes the server certificate with serial 2, naming the
 * authority as issuer and signing it with the authority's key. Each helper throws
 * std::runtime_error naming the failed step when an OpenSSL call reports failure. The unique_ptr
 * aliases free keys, certificates and the memory BIO on every path, including when an exception
 * leaves a helper.
 */
#include "TestCertificates.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Cert = std::unique_ptr<X509, decltype(&X509_free)>;

// Every helper reports a failed OpenSSL step this way, so a test fails with the step's name
// instead of carrying on with a null key or an empty PEM.
void check(bool ok, const char *what)
{
    if (!ok) {
        throw std::runtime_error(what);
    }
}

// EVP_EC_gen makes an elliptic-curve key on the named curve and returns null on failure, which
// becomes an exception here.
Key makeKey()
{
    Key key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    check(key != nullptr, "key generation");
    return key;
}

// The context names both issuer and subject so that extensions derived from the issuer, such as
// the authority key identifier, can be built. X509_add_ext adds its own copy, so the local
// extension is freed afterwards.
void addExtension(X509 *cert, X509 *issuer, int nid, const char *value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    check(ext != nullptr, "certificate extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

Cert makeCertificate(EVP_PKEY *key, const QByteArray &commonName, X509 *issuer, EVP_PKEY *issuerKey,
                     long serial)
{
    Cert cert(X509_new(), X509_free);
    // Version field 2 means an X.509 v3 certificate, the version that carries extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    // Valid from an hour ago (-3600 s) until two days ahead (2 × 86400 s), so a slightly different
    // clock on the checking side still finds it current.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400L * 2);
    X509_set_pubkey(cert.get(), key);
    X509_NAME *name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char *>(commonName.constData()), -1, -1, 0);
    // With no issuer the certificate is self-signed: its issuer name is its own subject, and below
    // it is signed with its own key.
    X509 *signer = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    // Authority branch: a CA allowed to sign certificates and CRLs, with a subject key identifier
    // hashed from its key, which the server's authority key identifier then points to.
    if (!issuer) {
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    } else {
        // Server branch: not a CA, usable for server authentication only, with loopback and
        // localhost as its alternative names.
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
        addExtension(cert.get(), signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
        addExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
    }
    // X509_sign returns the signature length, and 0 or less on failure; the authority's key signs
    // when there is one, else the certificate's own key.
    check(X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) > 0, "certificate signing");
    return cert;
}

template <typename Write>
QByteArray pem(Write write)
{
    // Writes into a growable memory BIO; BIO_get_mem_data gives a pointer into the BIO's buffer
    // and its length, and QByteArray copies those bytes before the BIO is freed.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    check(write(bio.get()) == 1, "PEM output");
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, static_cast<qsizetype>(size));
}

} // namespace

TestCertificates TestCertificates::generate(const QString &authorityName)
{
    const Key authorityKey = makeKey();
    const Cert authority = makeCertificate(authorityKey.get(), authorityName.toUtf8(), nullptr, nullptr, 1);
    const Key serverKey = makeKey();
    // The server's common name is the loopback address, and its serial differs from the
    // authority's.
    const Cert server = makeCertificate(serverKey.get(), "127.0.0.1", authority.get(), authorityKey.get(), 2);

    TestCertificates out;
    out.authorityPem = pem([&](BIO *bio) { return PEM_write_bio_X509(bio, authority.get()); });
    out.serverCertificatePem = pem([&](BIO *bio) { return PEM_write_bio_X509(bio, server.get()); });
    // The key is written unencrypted (null cipher and password), so a test server can load it with
    // no passphrase.
    out.serverKeyPem = pem([&](BIO *bio) {
        return PEM_write_bio_PrivateKey(bio, serverKey.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
    return out;
}
