#pragma once

#include <QByteArray>
#include <QString>

// A certificate authority and a server certificate it signed, made afresh with OpenSSL, for TLS tests
// on loopback. The server certificate names 127.0.0.1 and localhost.
struct TestCertificates
{
    QByteArray authorityPem;
    QByteArray serverCertificatePem;
    QByteArray serverKeyPem;

    static TestCertificates
    generate(const QString &authorityName = QStringLiteral("Quorvane Test Authority"));
};
