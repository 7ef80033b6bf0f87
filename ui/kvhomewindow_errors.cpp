// The messages of the panel: the list behind the error hooks, its lines in
// red under the title band, the tray icon's tool tip, one log line per
// message as it appears and as it goes, and the causes watched from here
// (xrandr, the session type, writes of the settings file).
#include <QFontMetrics>
#include <QLabel>
#include <QMetaObject>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QThread>
#include <algorithm>
#include <optional>
#include <cstdio>

#include "ui/cmydisplaybmp.h"
#include "ui/cmysensorbmp.h"
#include "ui/error_messages.h"
#include "ui/kvhomewindow.h"
#include "util/executable_search.h"
#include "util/surroundings.h"
#include "display/display_backend.h"

namespace {

// Both kinds of icon draw their picture this far inside their widget; the
// margin is transparent, so a message line may run through it.
constexpr int kIconPictureInset = 10;
constexpr int kGap = 4;
// Height of the notice's label with a single line, as it was built.
constexpr int kSingleLineHeight = 20;

// One line on standard error (a desktop session's journal keeps it),
// written in one call so that lines of several threads never mix.
void LogLine(const QString& text) {
    const QByteArray line = "kvzelmo: " + text.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fflush(stderr);
}

}  // namespace

void KVHomeWindow::addErrorMsg(int code, QString text) {
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, code, text] { addErrorMsg(code, text); }, Qt::QueuedConnection);
        return;
    }
    if (errorList.add(code, text) != ErrorMessageList::Change::None)
        LogLine(text);
    showErrorMessages();
}

bool KVHomeWindow::removeErrorMsg(int code) {
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, code] { removeErrorMsg(code); }, Qt::QueuedConnection);
        return false;
    }
    QString text;
    if (!errorList.remove(code, &text))
        return false;
    LogLine(ErrorClearedText().arg(text));
    showErrorMessages();
    return true;
}

void KVHomeWindow::clearErrorMsg() {
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this] { clearErrorMsg(); }, Qt::QueuedConnection);
        return;
    }
    for (const ErrorMessageList::Entry& entry : errorList.clear())
        LogLine(ErrorClearedText().arg(entry.text));
    showErrorMessages();
}

// From the left edge under the title band: as wide as the notice was built,
// narrower where waiting sensor icons begin, and down to the tops of the
// display pictures (or the hint picture when there is no display).
QRect KVHomeWindow::errorMessageArea(int lineHeight) const {
    const int left = 5;
    const int top = TitleHeight + 5;
    int right = left + window_width - 100;
    int bottom = height() - 50;  // the hint picture
    for (const CMySensorBmp* sensor : sensorBmpList) {
        if (!sensor->GetLinkedDisplay())
            right = std::min(right, sensor->x() + kIconPictureInset - kGap);
    }
    for (const CMyDisplayBmp* display : displayBmpList) {
        const QRect picture = display->geometry().adjusted(kIconPictureInset, kIconPictureInset,
                                                           -kIconPictureInset, -kIconPictureInset);
        if (picture.left() < right && picture.right() >= left)
            bottom = std::min(bottom, picture.top());
    }
    return QRect(left, top, std::max(0, right - left), std::max(lineHeight, bottom - top));
}

void KVHomeWindow::showErrorMessages() {
    const QList<ErrorMessageList::Entry>& entries = errorList.entries();
    if (trayIcon)
        // With nothing to say the tip names the program, in its language.
        trayIcon->setToolTip(entries.isEmpty() ? windowTitle() : entries.first().text);
    if (!noSensorLabel)
        return;
    if (entries.isEmpty()) {
        noSensorLabel->hide();
        noSensorLabel->setToolTip(QString());
        return;
    }

    // Newest first, one line each, as many as fit; the tool tip has them all.
    const QFontMetrics metrics(noSensorLabel->font());
    const int lineHeight = metrics.lineSpacing();
    const QRect area = errorMessageArea(lineHeight);
    const int fit = std::max(1, area.height() / lineHeight);
    QStringList lines;
    QStringList all;
    for (const ErrorMessageList::Entry& entry : entries) {
        all << entry.text;
        if (lines.size() < fit)
            lines << metrics.elidedText(entry.text, Qt::ElideRight, area.width());
    }
    noSensorLabel->setTextFormat(Qt::PlainText);
    noSensorLabel->setText(lines.join(QLatin1Char('\n')));
    noSensorLabel->setToolTip(all.join(QLatin1Char('\n')));
    noSensorLabel->setAlignment(lines.size() > 1 ? Qt::AlignLeft | Qt::AlignTop : Qt::AlignLeft | Qt::AlignVCenter);
    noSensorLabel->setGeometry(area.x(), area.y(), area.width(),
                               std::max(kSingleLineHeight, static_cast<int>(lines.size()) * lineHeight));
    noSensorLabel->show();
}

void KVHomeWindow::reportRotationOutcome(const DisplayCallResult& outcome) {
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, outcome] { reportRotationOutcome(outcome); }, Qt::QueuedConnection);
        return;
    }
    if (outcome.kind == DisplayCallResult::Kind::Cancelled)
        return;  // the program is closing
    // The tool names the family; GNOME's D-Bus call runs none.
    const std::optional<DisplayFamily> family = FamilyOfTool(outcome.tool);
    QList<int> codes;
    if (family) {
        const ToolMessageCodes tool = ToolMessageCodesFor(*family);
        codes = {tool.missing, tool.failed, tool.timedOut};
    }
    if (!family || *family != DisplayFamily::X11)
        codes << kDisplayCallFailedCode;
    int shown = 0;
    QString text;
    if (!family) {
        if (!outcome.ok) {
            shown = kDisplayCallFailedCode;
            text = ErrorMessageText(shown).arg(outcome.failure);
        }
    } else {
        switch (outcome.kind) {
        case DisplayCallResult::Kind::Done:
        case DisplayCallResult::Kind::Cancelled:
            break;
        case DisplayCallResult::Kind::ToolMissing:
            shown = ToolMessageCodesFor(*family).missing;
            text = ToolMissingText(*family);
            break;
        case DisplayCallResult::Kind::ToolFailed:
            shown = ToolMessageCodesFor(*family).failed;
            text = ToolFailedText(*family, outcome.exitStatus, outcome.firstErrorLine);
            break;
        case DisplayCallResult::Kind::TimedOut:
            shown = ToolMessageCodesFor(*family).timedOut;
            text = ToolTimedOutText(*family);
            break;
        case DisplayCallResult::Kind::CallFailed:
            if (*family != DisplayFamily::X11) {
                shown = kDisplayCallFailedCode;
                text = ErrorMessageText(shown).arg(outcome.failure);
            }
            break;
        }
    }
    for (int code : qAsConst(codes))
        if (code != shown)
            removeErrorMsg(code);
    if (shown)
        addErrorMsg(shown, text);
}

// At start and with every display check: causes that need no rotation to be
// seen, and writes of the settings file that still wait for the file.
void KVHomeWindow::checkSurroundings() {
    // The tool of the desktop family in use; GNOME's D-Bus needs none.
    const DisplayFamily family = displayBackend->family();
    const bool x11 = family == DisplayFamily::X11;
    const QString tool = FamilyTool(family);
    const int missingCode = ToolMessageCodesFor(family).missing;
    if (!tool.isEmpty() && executables->find(tool).isEmpty())
        addErrorMsg(missingCode, ToolMissingText(family));
    else
        removeErrorMsg(missingCode);

    // xrandr cannot turn Wayland outputs: only when no Wayland family answered.
    if (IsWaylandSession() && x11)
        addErrorMsg(kWaylandSessionCode, ErrorMessageText(kWaylandSessionCode));
    else
        removeErrorMsg(kWaylandSessionCode);

    if (!failedSettingsWrites.isEmpty())
        retryFailedSettingsWrites();
}

void KVHomeWindow::settingsWriteFinished(bool written, const SettingsWrite& write) {
    if (!written) {
        // Kept, newest value per key, to be written once the file takes it.
        auto same = std::find_if(failedSettingsWrites.begin(), failedSettingsWrites.end(),
                                 [&](const SettingsWrite& w) { return w.filePath == write.filePath; });
        if (same == failedSettingsWrites.end())
            failedSettingsWrites.append(write);
        else
            for (auto it = write.values.cbegin(); it != write.values.cend(); ++it)
                same->values.insert(it.key(), it.value());
        addErrorMsg(kConfigWriteErrorCode, ErrorMessageText(kConfigWriteErrorCode));
        return;
    }
    // What was just written is newer than what still waits for the same keys.
    for (SettingsWrite& waiting : failedSettingsWrites) {
        if (waiting.filePath == write.filePath)
            for (auto it = write.values.cbegin(); it != write.values.cend(); ++it)
                waiting.values.remove(it.key());
    }
    retryFailedSettingsWrites();
}

void KVHomeWindow::retryFailedSettingsWrites() {
    for (auto it = failedSettingsWrites.begin(); it != failedSettingsWrites.end();) {
        if (it->values.isEmpty() || RetrySettingsWrite(*it))
            it = failedSettingsWrites.erase(it);
        else
            ++it;
    }
    if (failedSettingsWrites.isEmpty())
        removeErrorMsg(kConfigWriteErrorCode);
    else
        addErrorMsg(kConfigWriteErrorCode, ErrorMessageText(kConfigWriteErrorCode));
}
