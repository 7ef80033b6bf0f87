/*
 * Registers itself as the QDesktopServices handler for http and https links. It opens each link
 * with xdg-open under the session's own environment. When that cannot start, it removes itself for
 * a moment and lets Qt open the link.
 */
#include "app/session_url_opener.h"

#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include "display/session_environment.h"

namespace {

const char* const kSchemes[] = {"http", "https"};

}  // namespace

SessionUrlOpener::SessionUrlOpener(QObject* parent) : QObject(parent) { registerSchemes(); }

SessionUrlOpener::~SessionUrlOpener() { unregisterSchemes(); }

void SessionUrlOpener::registerSchemes() {
    for (const char* scheme : kSchemes)
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
}

void SessionUrlOpener::unregisterSchemes() {
    for (const char* scheme : kSchemes)
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void SessionUrlOpener::open(const QUrl& url) {
    const QProcessEnvironment session = SessionEnvironment::Get();
    const QStringList path = session.value(QStringLiteral("PATH")).split(QDir::listSeparator(), Qt::SkipEmptyParts);
    // xdg-open is looked up on the session's PATH, not this process's PATH.
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"), path);
    if (!xdgOpen.isEmpty()) {
        QProcess opener;
        opener.setProgram(xdgOpen);
        // The encoded form keeps percent-escapes, so the URL reaches xdg-open as one argument.
        opener.setArguments({QString::fromUtf8(url.toEncoded())});
        opener.setProcessEnvironment(session);
        if (opener.startDetached())
            return;
    }
    // No xdg-open: Qt's own search for a browser ($BROWSER and the desktops'
    // openers), which passes this process's environment on.
    unregisterSchemes();
    QDesktopServices::openUrl(url);
    registerSchemes();
}
