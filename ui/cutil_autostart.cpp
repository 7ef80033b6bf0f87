// Autostart entry, version text and the two millisecond clocks.
#include "ui/cutil.h"
#include "input/ui_language.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTextStream>

#include <ctime>

namespace {

// A desktop entry carries every language at once; the desktop picks.
const char* const kChineseName = "Zelmo 显示器方向";
const char* const kComment = QT_TRANSLATE_NOOP("DesktopEntry", "显示器随Zelmo传感器自动旋转");

// The entry's lines; the last one has no line end.
bool WriteDesktopEntry(const QString& path, const QString& name, const QString& exePath) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    QTextStream out(&file);
    out.setCodec("UTF-8");  // desktop entries are UTF-8 whatever the locale
    out << "[Desktop Entry]\n"
        << "Type=Application\n"
        << "Name=" << name << "\n"
        << "Name[zh_CN]=" << QString::fromUtf8(kChineseName) << "\n"
        << "Comment=" << EnglishText("DesktopEntry", kComment) << "\n"
        << "Comment[zh_CN]=" << QString::fromUtf8(kComment) << "\n"
        << "Exec=" << exePath << "\n"
        << "X-GNOME-Autostart-enabled=true";
    out.flush();
    file.close();
    return true;
}

int64_t ClockMs(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

bool CUtil::SetAutoRun(const QString& name, const QString& exePath, bool enable) {
    const QString path = QStandardPaths::writableLocation(QStandardPaths::HomeLocation) +
                         QStringLiteral("/.config/autostart/") + name + QStringLiteral(".desktop");
    if (!enable) {
        QFile::remove(path);  // an absent entry is what we want anyway
        return true;
    }
    // The directory is not created: without it the desktop has no autostart.
    return WriteDesktopEntry(path, name, exePath);
}

bool CUtil::CreateDesktopFileInCurrentDir(const QString& name, const QString& exePath) {
    // Without an application object the directory is unknown; never fall
    // back to the file system root.
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (dir.isEmpty()) return false;
    return WriteDesktopEntry(dir + QLatin1Char('/') + name + QStringLiteral(".desktop"), name, exePath);
}

QString CUtil::GetFileVer() { return QCoreApplication::applicationVersion(); }

int64_t CUtil::GetCurrentTime_us() { return ClockMs(CLOCK_REALTIME); }

uint64_t CUtil::GetTickCount() { return uint64_t(ClockMs(CLOCK_MONOTONIC)); }
