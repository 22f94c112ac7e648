#pragma once

#include <QColor>
#include <QObject>
#include <QQuickImageProvider>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// Serves image://disc/<#rrggbb start>/<#rrggbb end> at the requested size: an antialiased disc filled
// with a gradient from start at the top-left corner of its square to end at the bottom-right. Drawn once
// by QPainter, its edge is smooth under every renderer (a rotated gradient rectangle's is jagged under the
// software renderer) and it costs one texture to draw.
class DiscImageProvider : public QQuickImageProvider
{
public:
    static constexpr const char *providerId = "disc";
    static constexpr int defaultDiameter = 168;

    DiscImageProvider();
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};

// QML's view: the URL of a disc.
class DiscsSingleton : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Discs)
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE static QUrl source(const QColor &start, const QColor &end);
};
