// Follows the user's login session through logind (org.freedesktop.login1 on
// the system bus): with fast user switching only the active session's
// program may read the sensors. The session is the one XDG_SESSION_ID names,
// else the one logind finds for this process. Without a system bus, without
// logind, or outside any session, nothing is followed and the session counts
// as active for good. Every bus call is asynchronous: the GUI thread never
// waits for the bus.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class QDBusPendingCallWatcher;

class LoginSession : public QObject {
    Q_OBJECT

public:
    // `bus` is the system bus (a test gives a private one); `sessionId` the
    // value of XDG_SESSION_ID, empty when unset.
    LoginSession(const QDBusConnection& bus, const QString& sessionId, QObject* parent = nullptr);
    // On the system bus, for the session of $XDG_SESSION_ID or of this process.
    static LoginSession* ForThisProcess(QObject* parent);

    bool isActive() const { return active; }
    // The session's object path once found, empty until then (or for good).
    QString sessionPath() const { return path; }

signals:
    void activeChanged(bool active);

private slots:
    void propertiesChanged(const QString& interfaceName, const QVariantMap& changed, const QStringList& invalidated);

private:
    void askByPid();
    void follow(const QString& objectPath);
    void readActive();
    void setActive(bool value);

    QDBusConnection bus;
    QString path;
    bool active = true;
};
