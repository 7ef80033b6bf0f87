// Opens web pages (the tray's help, update and about links) in the desktop's
// browser with the session's own environment. The process keeps what it set
// for Qt (QT_XCB_GL_INTEGRATION, QT_QPA_PLATFORM); Qt's default opener would
// hand that on to the browser.
#pragma once

#include <QObject>
#include <QUrl>

class SessionUrlOpener : public QObject {
    Q_OBJECT

public:
    // Takes over http and https links for QDesktopServices::openUrl.
    explicit SessionUrlOpener(QObject* parent = nullptr);
    ~SessionUrlOpener() override;

public slots:
    void open(const QUrl& url);

private:
    void registerSchemes();
    void unregisterSchemes();
};
