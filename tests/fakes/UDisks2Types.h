#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

// The shapes of UDisks2's GetManagedObjects answer, for the fake UDisks2 services of the tests.
using InterfaceMap = QMap<QString, QVariantMap>;
using ObjectMap = QMap<QDBusObjectPath, InterfaceMap>;
Q_DECLARE_METATYPE(InterfaceMap)
Q_DECLARE_METATYPE(ObjectMap)

// A fake's answer to a message on its object manager: the objects, when GetManagedObjects is asked.
inline bool answerManagedObjects(const QDBusMessage& message, const QDBusConnection& connection, const ObjectMap& objects)
{
    if (message.member() != QLatin1String("GetManagedObjects"))
        return false;
    connection.send(message.createReply(QVariant::fromValue(objects)));
    return true;
}
