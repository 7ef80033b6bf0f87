<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>CMyDisplayBmp</name>
    <message>
        <source>触摸屏和手写笔…</source>
        <translation>Touchscreens and pens…</translation>
    </message>
    <message>
        <source>正常</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>向左</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>倒置</source>
        <translation>Upside down</translation>
    </message>
    <message>
        <source>向右</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>型号：%1</source>
        <translation>Model: %1</translation>
    </message>
    <message>
        <source>接口：%1</source>
        <translation>Connector: %1</translation>
    </message>
    <message>
        <source>分辨率：%1×%2</source>
        <translation>Resolution: %1×%2</translation>
    </message>
    <message>
        <source>旋转：%1</source>
        <translation>Rotation: %1</translation>
    </message>
    <message>
        <source>传感器 %1</source>
        <translation>sensor %1</translation>
    </message>
    <message>
        <source>无传感器</source>
        <translation>no sensor</translation>
    </message>
    <message>
        <source>显示器 %1，%2</source>
        <translation>Monitor %1, %2</translation>
    </message>
</context>
<context>
    <name>CMySensorBmp</name>
    <message>
        <source>开启传感器</source>
        <translation>Turn sensor on</translation>
    </message>
    <message>
        <source>关闭传感器</source>
        <translation>Turn sensor off</translation>
    </message>
    <message>
        <source>传感器设置</source>
        <translation>Sensor settings</translation>
    </message>
    <message>
        <source>已关闭</source>
        <translation>switched off</translation>
    </message>
    <message>
        <source>朝下</source>
        <translation>pointing down</translation>
    </message>
    <message>
        <source>朝右</source>
        <translation>pointing right</translation>
    </message>
    <message>
        <source>朝左</source>
        <translation>pointing left</translation>
    </message>
    <message>
        <source>朝上</source>
        <translation>pointing up</translation>
    </message>
    <message>
        <source>方向未知</source>
        <translation>direction not known yet</translation>
    </message>
    <message>
        <source>显示器 %1</source>
        <translation>monitor %1</translation>
    </message>
    <message>
        <source>未配对显示器</source>
        <translation>not paired with a monitor</translation>
    </message>
    <message>
        <source>Zelmo传感器 %1，%2，%3</source>
        <translation>Zelmo sensor %1, %2, %3</translation>
    </message>
    <message>
        <source>配对到显示器</source>
        <translation>Pair with monitor</translation>
    </message>
</context>
<context>
    <name>DesktopEntry</name>
    <message>
        <source>显示器随Zelmo传感器自动旋转</source>
        <translation>Turns each monitor to follow its Zelmo orientation sensor</translation>
    </message>
</context>
<context>
    <name>KVHomeWindow</name>
    <message>
        <source>KVHomeWindow</source>
        <translation>KVHomeWindow</translation>
    </message>
    <message>
        <source>Falkrin显示器Zelmo</source>
        <translation>Falkrin Zelmo</translation>
    </message>
    <message>
        <source>拖动Zelmo图标到显示器图标上以调整对应关系</source>
        <translation>Drag a Zelmo icon onto a monitor to pair them</translation>
    </message>
    <message>
        <source>尚未发现Zelmo传感器</source>
        <translation>No Zelmo sensor found yet</translation>
    </message>
    <message>
        <source>配置文件无法写入错误!</source>
        <translation>Can&apos;t write the settings file</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>关于</source>
        <translation>About</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>系统设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>如何使用</source>
        <translation>How to use</translation>
    </message>
    <message>
        <source>检查更新</source>
        <translation>Check for updates</translation>
    </message>
    <message>
        <source>关于Zelmo</source>
        <translation>About Zelmo</translation>
    </message>
    <message>
        <source>退出系统</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>确定要退出吗?</source>
        <translation>Do you want to quit Zelmo?</translation>
    </message>
    <message>
        <source>无权打开%1: 请安装kvzelmo软件包的udev规则或加入dialout组</source>
        <translation>No permission to open %1: install kvzelmo&apos;s udev rule or join the dialout group</translation>
    </message>
    <message>
        <source>%1被其他程序占用, 请关闭该程序</source>
        <translation>%1 is in use by another program; close it</translation>
    </message>
    <message>
        <source>无法打开%1: %2</source>
        <translation>Can&apos;t open %1: %2</translation>
    </message>
    <message>
        <source>brltty可能占用了CH340适配器, 请卸载: sudo apt remove brltty</source>
        <translation>brltty may hold the CH340 adapter; remove it: sudo apt remove brltty</translation>
    </message>
    <message>
        <source>%1上没有传感器应答</source>
        <translation>No sensor answers on %1</translation>
    </message>
    <message>
        <source>已解除: %1</source>
        <translation>Resolved: %1</translation>
    </message>
    <message>
        <source>无法把%1映射到其显示器</source>
        <translation>Can&apos;t map %1 to its monitor</translation>
    </message>
    <message>
        <source>%1出错(退出码%2): %3</source>
        <translation>%1 failed (exit code %2): %3</translation>
    </message>
    <message>
        <source>%1没有及时结束</source>
        <translation>%1 did not finish in time</translation>
    </message>
    <message>
        <source>无法旋转显示器: %1</source>
        <translation>Can&apos;t turn the monitor: %1</translation>
    </message>
    <message>
        <source>无法读取显示器列表: %1</source>
        <translation>Can&apos;t read the monitor list: %1</translation>
    </message>
    <message>
        <source>此Wayland桌面无法旋转: 仅支持wlroots/KDE/GNOME</source>
        <translation>Can&apos;t turn monitors on this Wayland desktop: only wlroots, KDE and GNOME</translation>
    </message>
    <message>
        <source>传感器 %1</source>
        <translation>Sensor %1</translation>
    </message>
    <message>
        <source>没有配对的传感器</source>
        <translation>No sensor paired</translation>
    </message>
    <message>
        <source>找不到%1, 无法旋转显示器: 请安装%2</source>
        <translation>%1 not found, monitors can&apos;t turn: install %2</translation>
    </message>
    <message>
        <source>%1在%2秒内没有结束</source>
        <translation>%1 did not finish within %2 seconds</translation>
    </message>
    <message>
        <source>此配对由管理员设置</source>
        <translation>This pairing is set by your administrator</translation>
    </message>
    <message>
        <source>隐藏到托盘</source>
        <translation>Hide to tray</translation>
    </message>
    <message>
        <source>菜单</source>
        <translation>Menu</translation>
    </message>
    <message>
        <source>显示窗口</source>
        <translation>Show window</translation>
    </message>
    <message>
        <source>锁定旋转</source>
        <translation>Lock rotation</translation>
    </message>
</context>
<context>
    <name>KVSensorConfigDlg</name>
    <message>
        <source>传感器ID：</source>
        <translation>Sensor ID: </translation>
    </message>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>上下左右向设置</source>
        <translation>Cable direction</translation>
    </message>
    <message>
        <source>点击图标调整朝向</source>
        <translation>Click to turn</translation>
    </message>
    <message>
        <source>前后向设置</source>
        <translation>Mounting side</translation>
    </message>
    <message>
        <source>贴在后面</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>贴在前面</source>
        <translation>Front</translation>
    </message>
</context>
<context>
    <name>KVSettingDlg</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>禁用所有传感器</source>
        <translation>Disable sensors</translation>
    </message>
    <message>
        <source>自动启动后隐藏窗口</source>
        <translation>Start hidden at login</translation>
    </message>
    <message>
        <source>开机自动启动</source>
        <translation>Start at login</translation>
    </message>
    <message>
        <source>系统设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>错误提示</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>设置失败</source>
        <translation>Could not change the setting.</translation>
    </message>
</context>
<context>
    <name>KVTouchDeviceDlg</name>
    <message>
        <source>触摸屏和手写笔：</source>
        <translation>Touchscreens and pens: </translation>
    </message>
    <message>
        <source>属于此显示器的触摸屏和手写笔</source>
        <translation>Touchscreens and pens on this monitor</translation>
    </message>
    <message>
        <source>勾选的设备只在此显示器上输入，并随它旋转。</source>
        <translation>Ticked devices stay on this monitor as it turns.</translation>
    </message>
    <message>
        <source>未连接</source>
        <translation>Unplugged</translation>
    </message>
    <message>
        <source>无法映射</source>
        <translation>Can&apos;t map</translation>
    </message>
    <message>
        <source>属于 %1</source>
        <translation>On %1</translation>
    </message>
    <message>
        <source>此桌面的触摸屏由其合成器映射。</source>
        <translation>This desktop&apos;s compositor maps touchscreens.</translation>
    </message>
    <message>
        <source>未发现触摸屏或手写笔。</source>
        <translation>No touchscreen or pen found.</translation>
    </message>
    <message>
        <source>配置文件无法写入错误!</source>
        <translation>Can&apos;t write the settings file</translation>
    </message>
</context>
<context>
    <name>LockedControls</name>
    <message>
        <source>由管理员设置</source>
        <translation>Set by your administrator</translation>
    </message>
</context>
</TS>
