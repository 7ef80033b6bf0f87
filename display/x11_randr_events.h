// Tells when the X server's monitors changed: RandR screen, output, CRTC
// and output-property events on the root window, read through the xcb
// connection Qt already has (also under Xwayland, whose outputs follow the
// compositor's). Bursts are left to the receiver to compress.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

class X11RandrEvents : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    explicit X11RandrEvents(QObject* parent = nullptr);
    ~X11RandrEvents() override;

    // False when Qt does not run on xcb or the server lacks RandR.
    bool isActive() const { return firstEvent >= 0; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;

signals:
    void monitorsChanged();

private:
    int firstEvent = -1;
};
