#pragma once

#include <QObject>
#include <QQuickImageProvider>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// Serves image://shadow/<corner radius>/<blur radius>/<#aarrggbb> as ShadowImage nine-patches.
class ShadowImageProvider : public QQuickImageProvider
{
public:
    static constexpr const char *providerId = "shadow";

    ShadowImageProvider();
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};

// QML's view: the URL and margin a QVShadow needs.
class ShadowsSingleton : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Shadows)
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE static QUrl source(int cornerRadius, double blurRadius, const QColor &color);
    Q_INVOKABLE static int margin(double blurRadius);
};
