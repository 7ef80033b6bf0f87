// logind on a private bus, as python3-dbusmock's logind template gives it:
// a dbus-daemon of its own standing in for the system bus (its address goes
// to DBUS_SYSTEM_BUS_ADDRESS of the program under test) and login sessions
// that the test adds and switches between active and inactive.
#pragma once

#include <QDBusConnection>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <sys/types.h>

namespace kvtest {

class LogindMock {
public:
    // Null with `why` when dbus-daemon or python3-dbusmock is missing or
    // logind does not come up within 10 s.
    static std::unique_ptr<LogindMock> Start(QString* why);
    ~LogindMock();
    LogindMock(const LogindMock&) = delete;
    LogindMock& operator=(const LogindMock&) = delete;

    // "unix:path=…", for DBUS_SYSTEM_BUS_ADDRESS.
    QString address() const { return address_; }
    // The test's own connection to that bus.
    QDBusConnection connection() const;

    // A session on seat0 of user 0, active or not.
    bool AddSession(const QString& id, bool active);
    // Switches the session, as a switch of user does: logind emits PropertiesChanged.
    bool SetActive(const QString& id, bool active);
    // Lets GetSessionByPID answer with this session for any process.
    bool AnswerEveryPidWith(const QString& id);

private:
    LogindMock() = default;
    bool Call(const QString& path, const QString& method, const QVariantList& args);

    QTemporaryDir dir_;
    QString address_;
    QString connectionName_;
    pid_t bus_ = -1;
    pid_t mock_ = -1;
};

}  // namespace kvtest
