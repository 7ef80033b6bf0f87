#include "ui/error_messages.h"

#include <QCoreApplication>
#include <iterator>

namespace {

struct MessageText {
    int code;
    const char* source;
};

const char* const kContext = "KVHomeWindow";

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
    {kXrandrMissingCode, QT_TRANSLATE_NOOP("KVHomeWindow", "找不到xrandr, 无法旋转显示器: 请安装x11-xserver-utils")},
    {kXrandrFailedCode, QT_TRANSLATE_NOOP("KVHomeWindow", "xrandr出错(退出码%1): %2")},
    {kXrandrTimedOutCode, QT_TRANSLATE_NOOP("KVHomeWindow", "xrandr在30秒内没有结束")},
    {kDisplayToolMissingCode, QT_TRANSLATE_NOOP("KVHomeWindow", "找不到%1, 无法旋转显示器: 请安装%1")},
    {kDisplayToolFailedCode, QT_TRANSLATE_NOOP("KVHomeWindow", "%1出错(退出码%2): %3")},
    {kDisplayToolTimedOutCode, QT_TRANSLATE_NOOP("KVHomeWindow", "%1没有及时结束")},
    {kDisplayCallFailedCode, QT_TRANSLATE_NOOP("KVHomeWindow", "无法旋转显示器: %1")},
    {kDisplayListFailedCode, QT_TRANSLATE_NOOP("KVHomeWindow", "无法读取显示器列表: %1")},
    {kWaylandSessionCode, QT_TRANSLATE_NOOP("KVHomeWindow", "此Wayland桌面无法旋转: 仅支持wlroots/KDE/GNOME")},
    {kTouchMappingFailedCode, QT_TRANSLATE_NOOP("KVHomeWindow", "无法把%1映射到其显示器")},
};

const char* const kClearedSource = QT_TRANSLATE_NOOP("KVHomeWindow", "已解除: %1");

}  // namespace

QString ErrorMessageText(int code) {
    for (const MessageText& text : kTexts) {
        if (text.code == code)
            return QCoreApplication::translate(kContext, text.source);
    }
    return QString();
}

QString ErrorClearedText() { return QCoreApplication::translate(kContext, kClearedSource); }
