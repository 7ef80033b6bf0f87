/*
 * Maps each message code to its source text and translates it on request; the tool helpers pick a
 * desktop family's code set and fill its placeholders from that family's tool and package names.
 */
#include "ui/error_messages.h"

#include <QCoreApplication>
#include <iterator>

namespace {

struct MessageText {
    int code;
    const char* source;
};

// Must match the context named in every QT_TRANSLATE_NOOP mark here, or translate finds no entry
// and returns the untranslated source.
const char* const kContext = "KVHomeWindow";

// Every desktop family's tool fails in the same few ways.
const char* const kToolMissingSource = QT_TRANSLATE_NOOP("KVHomeWindow", "找不到%1, 无法旋转显示器: 请安装%2");
// Shared by codes 31 and 34, like the missing-tool text is by 30 and 33, so both families'
// messages read alike once filled.
const char* const kToolFailedSource = QT_TRANSLATE_NOOP("KVHomeWindow", "%1出错(退出码%2): %3");

// Short enough for one line of the panel where a port name fits in.
const MessageText kTexts[] = {
    {kNoSensorFoundCode, QT_TRANSLATE_NOOP("KVHomeWindow", "尚未发现Zelmo传感器")},
    {kConfigWriteErrorCode, QT_TRANSLATE_NOOP("KVHomeWindow", "配置文件无法写入错误!")},
    {kPortNoPermissionCode,
     QT_TRANSLATE_NOOP("KVHomeWindow", "无权打开%1: 请安装kvzelmo软件包的udev规则或加入dialout组")},
    {kPortBusyCode, QT_TRANSLATE_NOOP("KVHomeWindow", "%1被其他程序占用, 请关闭该程序")},
    {kPortOpenFailedCode, QT_TRANSLATE_NOOP("KVHomeWindow", "无法打开%1: %2")},
    {kBrlttyCode, QT_TRANSLATE_NOOP("KVHomeWindow", "brltty可能占用了CH340适配器, 请卸载: sudo apt remove brltty")},
    {kNoSensorAnswersCode, QT_TRANSLATE_NOOP("KVHomeWindow", "%1上没有传感器应答")},
    {kXrandrMissingCode, kToolMissingSource},
    {kXrandrFailedCode, kToolFailedSource},
    {kXrandrTimedOutCode, QT_TRANSLATE_NOOP("KVHomeWindow", "%1在%2秒内没有结束")},
    {kDisplayToolMissingCode, kToolMissingSource},
    {kDisplayToolFailedCode, kToolFailedSource},
    {kDisplayToolTimedOutCode, QT_TRANSLATE_NOOP("KVHomeWindow", "%1没有及时结束")},
    {kDisplayCallFailedCode, QT_TRANSLATE_NOOP("KVHomeWindow", "无法旋转显示器: %1")},
    {kDisplayListFailedCode, QT_TRANSLATE_NOOP("KVHomeWindow", "无法读取显示器列表: %1")},
    {kWaylandSessionCode, QT_TRANSLATE_NOOP("KVHomeWindow", "此Wayland桌面无法旋转: 仅支持wlroots/KDE/GNOME")},
    {kTouchMappingFailedCode, QT_TRANSLATE_NOOP("KVHomeWindow", "无法把%1映射到其显示器")},
};

const char* const kClearedSource = QT_TRANSLATE_NOOP("KVHomeWindow", "已解除: %1");

}  // namespace

// The first row with the code wins; a code missing from the table gives an empty string.
QString ErrorMessageText(int code) {
    for (const MessageText& text : kTexts) {
        if (text.code == code)
            return QCoreApplication::translate(kContext, text.source);
    }
    return QString();
}

QString ErrorClearedText() { return QCoreApplication::translate(kContext, kClearedSource); }

ToolMessageCodes ToolMessageCodesFor(DisplayFamily family) {
    // X11 gets 30 to 32; every other family gets 33 to 35.
    if (family == DisplayFamily::X11)
        return {kXrandrMissingCode, kXrandrFailedCode, kXrandrTimedOutCode};
    return {kDisplayToolMissingCode, kDisplayToolFailedCode, kDisplayToolTimedOutCode};
}

QString ToolMissingText(DisplayFamily family) {
    return ErrorMessageText(ToolMessageCodesFor(family).missing).arg(FamilyTool(family), FamilyPackage(family));
}

QString ToolFailedText(DisplayFamily family, int exitStatus, const QString& firstErrorLine) {
    // Each arg fills the lowest remaining placeholder, so tool, status and error line land in %1,
    // %2 and %3; the error line goes last, so nothing in it is replaced afterwards.
    return ErrorMessageText(ToolMessageCodesFor(family).failed)
        .arg(FamilyTool(family))
        .arg(exitStatus)
        .arg(firstErrorLine);
}

QString ToolTimedOutText(DisplayFamily family) {
    const QString text = ErrorMessageText(ToolMessageCodesFor(family).timedOut).arg(FamilyTool(family));
    // xrandr's bound is the one the panel can name.
    return family == DisplayFamily::X11 ? text.arg(kXrandrTimeoutMs / 1000) : text;
}
