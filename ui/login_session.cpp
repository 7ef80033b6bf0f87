/*
 * Finds this process's logind session object on the bus and keeps `active` in step with its Active
 * property. The constructor asks GetSession for the given id, and falls back to GetSessionByPID
 * when the id is empty or the reply is an error. A found path goes to follow(), which subscribes
 * to PropertiesChanged before readActive() fetches the current value. Later changes arrive through
 * propertiesChanged(). Every value, whether read or signalled, passes through setActive(), which
 * emits activeChanged only when the value really changes.
 */
#include "ui/login_session.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <unistd.h>

namespace {

const QString kLogind = QStringLiteral("org.freedesktop.login1");
const QString kManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSession = QStringLiteral("org.freedesktop.login1.Session");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kActive = QStringLiteral("Active");

// Runs `done` with the finished call's reply on the GUI thread.
template <typename Done>
void WhenAnswered(QObject* owner, const QDBusPendingCall& call, Done done) {
    // The watcher is a child of `owner` and the connection uses `owner` as context, so a reply
    // arriving after the owner is gone never reaches `done`.
    auto* watcher = new QDBusPendingCallWatcher(call, owner);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, owner, [watcher, done] {
        // deleteLater rather than delete, because the watcher is still emitting finished; `done`
        // reads the reply from it before it goes on the next event loop pass.
        watcher->deleteLater();
        done(*watcher);
    });
}

}  // namespace

LoginSession::LoginSession(const QDBusConnection& bus, const QString& sessionId, QObject* parent)
    : QObject(parent), bus(bus) {
    if (!this->bus.isConnected())
        return;  // no system bus: nothing to follow
    if (sessionId.isEmpty()) {
        askByPid();
        return;
    }
    const QDBusMessage call = QDBusMessage::createMethodCall(kLogind, kManagerPath, kManager,
                                                             QStringLiteral("GetSession"))
                              << sessionId;
    // Capturing `this` holds because the watcher is parented to this object.
    WhenAnswered(this, this->bus.asyncCall(call), [this](QDBusPendingCallWatcher& answer) {
        const QDBusPendingReply<QDBusObjectPath> reply = answer;
        if (reply.isError())
            askByPid();  // a stale XDG_SESSION_ID: ask for this process's own
        else
            follow(reply.value().path());
    });
}

LoginSession* LoginSession::ForThisProcess(QObject* parent) {
    return new LoginSession(QDBusConnection::systemBus(), qEnvironmentVariable("XDG_SESSION_ID"), parent);
}

void LoginSession::askByPid() {
    const QDBusMessage call = QDBusMessage::createMethodCall(kLogind, kManagerPath, kManager,
                                                             QStringLiteral("GetSessionByPID"))
                              << static_cast<uint>(getpid());
    WhenAnswered(this, bus.asyncCall(call), [this](QDBusPendingCallWatcher& answer) {
        const QDBusPendingReply<QDBusObjectPath> reply = answer;
        // No logind, or this process belongs to no session (a service, an
        // ssh command): nothing to follow.
        if (!reply.isError())
            follow(reply.value().path());
    });
}

void LoginSession::follow(const QString& objectPath) {
    // Listen first, then read, so that no change falls between the two.
    if (!bus.connect(kLogind, objectPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                     SLOT(propertiesChanged(QString, QVariantMap, QStringList))))
        return;
    // The path is stored only after the connect succeeded, so sessionPath() stays empty whenever
    // nothing is followed.
    path = objectPath;
    readActive();
}

void LoginSession::readActive() {
    // Properties.Get(interface, name) answers a variant; toBool gives false for any value that is
    // not a boolean.
    const QDBusMessage call = QDBusMessage::createMethodCall(kLogind, path, kProperties, QStringLiteral("Get"))
                              << kSession << kActive;
    WhenAnswered(this, bus.asyncCall(call), [this](QDBusPendingCallWatcher& answer) {
        const QDBusPendingReply<QDBusVariant> reply = answer;
        if (!reply.isError())
            setActive(reply.value().variant().toBool());
    });
}

// Changed values come either in `changed` or, as bare names, in `invalidated`; the second case
// needs a fresh Get to learn the value.
void LoginSession::propertiesChanged(const QString& interfaceName, const QVariantMap& changed,
                                     const QStringList& invalidated) {
    if (interfaceName != kSession)
        return;
    if (changed.contains(kActive))
        setActive(changed.value(kActive).toBool());
    else if (invalidated.contains(kActive))
        readActive();
}

void LoginSession::setActive(bool value) {
    // Equal values are dropped, so when `active` already starts true, a first read of true emits
    // nothing.
    if (value == active)
        return;
    active = value;
    emit activeChanged(active);
}
