#pragma once

#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QString>

// Every QML file the client ships, read back from its resources, by resource path.
inline QMap<QString, QString> shippedQml()
{
    QMap<QString, QString> sources;
    QDirIterator it(QStringLiteral(":/qt/qml/Quorvane/UI"), {QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            sources.insert(file.fileName(), QString::fromUtf8(file.readAll()));
    }
    return sources;
}
