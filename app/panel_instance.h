// One kvZelmo per desktop session, and a second start that brings the first
// one's panel forward. The running instance can be reached three ways, tried
// in this order by a second start:
//   1. the session bus: it owns com.falkrin.kvzelmo, whose Activate shows the panel;
//   2. a local socket in $XDG_RUNTIME_DIR, for sessions without a bus;
//   3. the shared-memory marker, which only says that it runs.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <memory>

#include "ui/single_instance.h"

class DesktopBusService;
class ActivationSocket;

class PanelInstance : public QObject {
    Q_OBJECT

public:
    enum class Claim {
        Primary,       // this process is the one instance
        ShownOther,    // the running instance was asked to show its panel
        OtherRunning,  // an instance runs but could not be reached (marker only)
    };

    explicit PanelInstance(QObject* parent = nullptr);
    ~PanelInstance() override;

    // Needs the application object. The marker's key: "kvzelmoInstance".
    Claim ClaimOrActivate();

    // The bus object (null without a session bus); its Activate, and the
    // socket's message, end in the same place.
    DesktopBusService* busService() const { return service.get(); }
    // Whether a second start asked for the panel before it existed.
    bool activationPending() const;

    // Where the socket lives: $XDG_RUNTIME_DIR/kvzelmo-activate, or a
    // per-user name in the temporary directory without one.
    static QString SocketPath();

signals:
    void activationRequested();

private:
    bool OwnBusName();
    bool ActivateOverBus();
    bool SendOverSocket();
    void ListenOnSocket();

    QDBusConnection bus;
    std::unique_ptr<DesktopBusService> service;
    bool ownsName = false;
    ActivationSocket* socket = nullptr;
    SingleInstance marker;
    bool socketActivationPending = false;
};
