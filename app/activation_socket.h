// The local socket through which a second start asks a running kvZelmo to
// show its panel when there is no session bus. The asking side writes
// "activate\n"; the instance answers "ok\n" once it has acted. Plain Unix
// sockets: the program needs nothing more of a network library.
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class QSocketNotifier;

class ActivationSocket : public QObject {
    Q_OBJECT

public:
    explicit ActivationSocket(QObject* parent = nullptr);
    ~ActivationSocket() override;  // stops listening and removes the file

    // Listens at `path`, reachable by this user only. A file
    // left there is replaced: the caller holds the one-instance marker, so
    // it can only be a dead instance's.
    bool Listen(const QString& path, QString* error);

    // The asking side: true once the instance at `path` answered within `timeoutMs`.
    static bool Ask(const QString& path, int timeoutMs);

signals:
    void activateAsked();

private:
    struct Client;
    void AcceptClients();
    void ReadClient(Client* client);
    void DropClient(Client* client);

    int listenFd = -1;
    QString listenPath;
    QSocketNotifier* listenNotifier = nullptr;
    std::vector<std::unique_ptr<Client>> clients;
};
