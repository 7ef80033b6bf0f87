<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>AppEntry</name>
    <message>
        <source>DISPLAY is not set</source>
        <translation>未设置 DISPLAY</translation>
    </message>
    <message>
        <source>cannot open X display &quot;%1&quot;</source>
        <translation>无法打开 X 显示 &quot;%1&quot;</translation>
    </message>
    <message>
        <source>kvzelmo: %1; a running X11 desktop (or Xwayland in a Wayland session) is needed.</source>
        <translation>kvzelmo：%1；需要一个正在运行的 X11 桌面（或 Wayland 会话中的 Xwayland）。</translation>
    </message>
    <message>
        <source>kvzelmo: the administrator&apos;s settings %1 cannot be read (%2); their values and locks do not apply</source>
        <translation>kvzelmo: 管理员设置文件 %1 无法读取 (%2), 其中的设置和锁定不生效</translation>
    </message>
    <message>
        <source>kvzelmo: administrator&apos;s settings: %1</source>
        <translation>kvzelmo: 管理员设置: %1</translation>
    </message>
    <message>
        <source>kvzelmo: administrator&apos;s settings: %1, locked: %2</source>
        <translation>kvzelmo: 管理员设置: %1, 已锁定: %2</translation>
    </message>
</context>
<context>
    <name>BusClient</name>
    <message>
        <source>kvZelmo refused: %1</source>
        <translation>kvZelmo 拒绝了：%1</translation>
    </message>
    <message>
        <source>kvZelmo has ended.</source>
        <translation>kvZelmo 已结束。</translation>
    </message>
    <message>
        <source>listening for monitor turns; Ctrl-C ends.</source>
        <translation>正在等待显示器旋转；按 Ctrl-C 结束。</translation>
    </message>
    <message>
        <source>Rotation locked.</source>
        <translation>已锁定旋转。</translation>
    </message>
    <message>
        <source>Rotation unlocked.</source>
        <translation>已解除旋转锁定。</translation>
    </message>
    <message>
        <source>no kvZelmo is running: this session has no D-Bus session bus (DBUS_SESSION_BUS_ADDRESS) to reach it through.</source>
        <translation>没有正在运行的 kvZelmo：本会话没有可用来联系它的 D-Bus 会话总线（DBUS_SESSION_BUS_ADDRESS）。</translation>
    </message>
    <message>
        <source>no kvZelmo is running in this session.</source>
        <translation>本会话中没有正在运行的 kvZelmo。</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Also watch PATH for a Zelmo sensor (repeatable). PATH is a
serial device or a link to one: /dev/ttyACM0, a name under
/dev/serial/by-id/, the terminal of zelmo-sim. It need not
exist yet: it is opened when it appears, and its going away
counts as an unplug.</source>
        <translation>另外在 PATH 上查找 Zelmo 传感器（可多次给出）。PATH 是串口
设备或指向它的链接：/dev/ttyACM0、/dev/serial/by-id/ 下的
名称、zelmo-sim 的终端。它不必已经存在：出现时即打开，
消失时算作拔出。</translation>
    </message>
    <message>
        <source>Use FILE as the settings file instead of
$XDG_CONFIG_HOME/kvZelmo/kvZelmoConfig.ini.</source>
        <translation>用 FILE 作设置文件，代替
$XDG_CONFIG_HOME/kvZelmo/kvZelmoConfig.ini。</translation>
    </message>
    <message>
        <source>Check everything kvZelmo needs (display, xrandr, monitors,
adapters, brltty, settings file, tray), print one line
each and exit; status 1 when monitors cannot be turned.</source>
        <translation>检查 kvZelmo 所需的一切（显示、xrandr、显示器、适配器、
brltty、设置文件、托盘），每项输出一行后退出；
显示器无法旋转时退出状态为 1。</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>显示此帮助并退出。</translation>
    </message>
    <message>
        <source>Show the version and exit.</source>
        <translation>显示版本并退出。</translation>
    </message>
    <message>
        <source>Usage: %1 [options]

Turns monitors with the Zelmo orientation sensors stuck on them.
It sits in the system tray; settings and pairings are kept in
$XDG_CONFIG_HOME/kvZelmo/kvZelmoConfig.ini (~/.config/kvZelmo/ by default).

Options:
</source>
        <translation>用法：%1 [选项]

让贴有 Zelmo 方向传感器的显示器随传感器旋转。
它位于系统托盘中；设置和配对保存在
$XDG_CONFIG_HOME/kvZelmo/kvZelmoConfig.ini（默认在 ~/.config/kvZelmo/）。

选项：
</translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos; for the options.</source>
        <translation>运行“%1 --help”查看选项。</translation>
    </message>
    <message>
        <source>%1: unexpected argument &apos;%2&apos;</source>
        <translation>%1：多余的参数“%2”</translation>
    </message>
    <message>
        <source>%1: --config may be given once</source>
        <translation>%1：--config 只能给出一次</translation>
    </message>
    <message>
        <source>%1: --port needs a path</source>
        <translation>%1：--port 需要一个路径</translation>
    </message>
    <message>
        <source>%1: --config needs a file name</source>
        <translation>%1：--config 需要一个文件名</translation>
    </message>
    <message>
        <source>Turn monitors through NAME: x11 (xrandr), wlroots
(wlr-randr), kde (kscreen-doctor) or gnome (Mutter), instead
of the family found at start.</source>
        <translation>通过 NAME 旋转显示器：x11（xrandr）、wlroots
（wlr-randr）、kde（kscreen-doctor）或 gnome（Mutter），
代替启动时找到的桌面类型。</translation>
    </message>
    <message>
        <source>%1: unknown --backend &apos;%2&apos;; choose one of %3</source>
        <translation>%1：未知的 --backend“%2”；请从 %3 中选择</translation>
    </message>
    <message>
        <source>Print one line per sensor of the running kvZelmo: identifier,
port, monitor, direction, rotation and whether it is on.</source>
        <translation>为正在运行的 kvZelmo 的每个传感器输出一行：标识、
端口、显示器、方向、旋转以及是否开启。</translation>
    </message>
    <message>
        <source>With --status: print JSON instead, with the rotation lock.</source>
        <translation>与 --status 一起：改为输出 JSON，含旋转锁定状态。</translation>
    </message>
    <message>
        <source>Print one line each time the running kvZelmo turns a
monitor, until Ctrl-C.</source>
        <translation>正在运行的 kvZelmo 每旋转一次显示器就输出一行，
直到按 Ctrl-C。</translation>
    </message>
    <message>
        <source>Lock rotation in the running kvZelmo (kept, like the
settings dialog&apos;s &quot;disable all sensors&quot;).</source>
        <translation>在正在运行的 kvZelmo 中锁定旋转（会保存，与设置
对话框中的“禁用所有传感器”相同）。</translation>
    </message>
    <message>
        <source>Unlock rotation in the running kvZelmo.</source>
        <translation>在正在运行的 kvZelmo 中解除旋转锁定。</translation>
    </message>
    <message>
        <source>%1: %2 goes with no other option</source>
        <translation>%1：%2 不能与其他选项一起使用</translation>
    </message>
    <message>
        <source>With --check: print one JSON document instead (each check&apos;s
name, status, message and remedy; family, monitors, adapters).</source>
        <translation>与 --check 一起使用：改为输出一个 JSON 文档（每项检查的
名称、状态、结果和解决办法；桌面类型、显示器、适配器）。</translation>
    </message>
    <message>
        <source>%1: --json goes with --check or --status</source>
        <translation>%1：--json 只能与 --check 或 --status 一起使用</translation>
    </message>
</context>
<context>
    <name>SystemCheck</name>
    <message>
        <source>X display %1 reachable (%2)</source>
        <translation>X 显示 %1 可以连接（%2）</translation>
    </message>
    <message>
        <source>wayland (WAYLAND_DISPLAY is set)</source>
        <translation>wayland（已设置 WAYLAND_DISPLAY）</translation>
    </message>
    <message>
        <source>session type %1</source>
        <translation>会话类型 %1</translation>
    </message>
    <message>
        <source>not set (no Wayland display)</source>
        <translation>未设置（没有 Wayland 显示）</translation>
    </message>
    <message>
        <source>X server is not Xwayland</source>
        <translation>X 服务器不是 Xwayland</translation>
    </message>
    <message>
        <source>xrandr: %1</source>
        <translation>xrandr 位置：%1</translation>
    </message>
    <message>
        <source>monitors: %1</source>
        <translation>显示器：%1</translation>
    </message>
    <message>
        <source>install kvzelmo&apos;s udev rule (70-zelmo-sensors.rules in /lib/udev/rules.d) and plug the sensor in again, or join the dialout group (sudo usermod -aG dialout $USER) and log in again</source>
        <translation>请安装 kvzelmo 的 udev 规则（/lib/udev/rules.d 中的 70-zelmo-sensors.rules）并重新插入传感器，或加入 dialout 组（sudo usermod -aG dialout $USER）后重新登录</translation>
    </message>
    <message>
        <source>another program holds the port; close it</source>
        <translation>其他程序占用了该端口；请关闭该程序</translation>
    </message>
    <message>
        <source>unplug the sensor and plug it in again</source>
        <translation>请拔下传感器后重新插入</translation>
    </message>
    <message>
        <source>sensor adapter %1: opened and closed</source>
        <translation>传感器适配器 %1：可以打开和关闭</translation>
    </message>
    <message>
        <source>brltty not installed</source>
        <translation>未安装 brltty</translation>
    </message>
    <message>
        <source>running</source>
        <translation>正在运行</translation>
    </message>
    <message>
        <source>installed</source>
        <translation>已安装</translation>
    </message>
    <message>
        <source>it is a directory</source>
        <translation>它是一个目录</translation>
    </message>
    <message>
        <source>settings file %1: can be written</source>
        <translation>设置文件 %1：可以写入</translation>
    </message>
    <message>
        <source>system tray present</source>
        <translation>有系统托盘</translation>
    </message>
    <message>
        <source>no system tray: the window cannot hide to a tray icon and stays on the desktop</source>
        <translation>没有系统托盘：窗口无法隐藏到托盘图标，将留在桌面上</translation>
    </message>
    <message>
        <source>system tray: unknown without an X display</source>
        <translation>系统托盘：没有 X 显示，无法判断</translation>
    </message>
    <message>
        <source>display family: %1 (%2)</source>
        <translation>桌面类型：%1（%2）</translation>
    </message>
    <message>
        <source>Mutter&apos;s org.gnome.Mutter.DisplayConfig answers on the session bus</source>
        <translation>Mutter 的 org.gnome.Mutter.DisplayConfig 在会话总线上应答</translation>
    </message>
    <message>
        <source>session type %1: monitors turned through the compositor</source>
        <translation>会话类型 %1：通过合成器旋转显示器</translation>
    </message>
    <message>
        <source>X server is Xwayland: the panel runs there</source>
        <translation>X 服务器是 Xwayland：面板在其中运行</translation>
    </message>
    <message>
        <source>no monitor found (%1 lists no active monitor)</source>
        <translation>未找到显示器（%1 没有列出活动的显示器）</translation>
    </message>
    <message>
        <source>monitors cannot be listed (%1): %2</source>
        <translation>无法列出显示器（%1）：%2</translation>
    </message>
    <message>
        <source>log in to an X11 (Xorg) session</source>
        <translation>请登录 X11（Xorg）会话</translation>
    </message>
    <message>
        <source>install it: %1</source>
        <translation>请安装：%1</translation>
    </message>
    <message>
        <source>display family: none answers (%1)</source>
        <translation>桌面类型：没有一个应答（%1）</translation>
    </message>
    <message>
        <source>org.gnome.Mutter.DisplayConfig is not on the session bus</source>
        <translation>会话总线上没有 org.gnome.Mutter.DisplayConfig</translation>
    </message>
    <message>
        <source>run kvzelmo inside a GNOME session, or name the desktop family with --backend</source>
        <translation>请在 GNOME 会话中运行 kvzelmo，或用 --backend 指定桌面类型</translation>
    </message>
    <message>
        <source>%1 not found on PATH</source>
        <translation>PATH 中找不到 %1</translation>
    </message>
    <message>
        <source>X display: DISPLAY is not set</source>
        <translation>X 显示：未设置 DISPLAY</translation>
    </message>
    <message>
        <source>run kvzelmo inside an X11 desktop session</source>
        <translation>请在 X11 桌面会话中运行 kvzelmo</translation>
    </message>
    <message>
        <source>X display %1 cannot be opened</source>
        <translation>无法打开 X 显示 %1</translation>
    </message>
    <message>
        <source>run kvzelmo inside the X11 desktop session it belongs to, as the user logged in there</source>
        <translation>请以登录该会话的用户身份，在它所属的 X11 桌面会话中运行 kvzelmo</translation>
    </message>
    <message>
        <source>session type %1: xrandr cannot turn monitors in a Wayland session</source>
        <translation>会话类型 %1：Wayland 会话中 xrandr 无法旋转显示器</translation>
    </message>
    <message>
        <source>X server is Xwayland: xrandr cannot turn monitors there</source>
        <translation>X 服务器是 Xwayland：xrandr 无法在其中旋转显示器</translation>
    </message>
    <message>
        <source>switch a monitor on</source>
        <translation>请打开一台显示器</translation>
    </message>
    <message>
        <source>sensor adapter %1: %2</source>
        <translation>传感器适配器 %1：%2</translation>
    </message>
    <message>
        <source>no sensor adapter found (a /dev/ttyUSB* port made by 1a86 (CH340) or Prolific)</source>
        <translation>未找到传感器适配器（由 1a86（CH340）或 Prolific 制造的 /dev/ttyUSB* 端口）</translation>
    </message>
    <message>
        <source>plug a sensor in</source>
        <translation>请插入传感器</translation>
    </message>
    <message>
        <source>brltty %1: it may claim CH340 sensor adapters</source>
        <translation>brltty %1：它可能占用 CH340 传感器适配器</translation>
    </message>
    <message>
        <source>unless you use a braille display, remove it: sudo apt remove brltty</source>
        <translation>如果不使用盲文显示器，请卸载：sudo apt remove brltty</translation>
    </message>
    <message>
        <source>settings file %1 cannot be written (%2): pairings and mountings will not be kept</source>
        <translation>设置文件 %1 无法写入（%2）：配对和安装方式将不会保存</translation>
    </message>
    <message>
        <source>make it writable or name another with --config</source>
        <translation>请让它可写，或用 --config 指定另一个文件</translation>
    </message>
    <message>
        <source>administrator&apos;s settings %1 cannot be read (%2): their values and locks do not apply</source>
        <translation>管理员设置文件 %1 无法读取（%2）：其中的设置和锁定不生效</translation>
    </message>
    <message>
        <source>make it readable for every user: sudo chmod 644 %1</source>
        <translation>请让所有用户都能读取：sudo chmod 644 %1</translation>
    </message>
    <message>
        <source>administrator&apos;s settings %1, locked: %2</source>
        <translation>管理员设置 %1，已锁定：%2</translation>
    </message>
    <message>
        <source>nothing</source>
        <translation>无</translation>
    </message>
</context>
<context>
    <name>TouchCheck</name>
    <message>
        <source>touchscreen</source>
        <translation>触摸屏</translation>
    </message>
    <message>
        <source>pen</source>
        <translation>手写笔</translation>
    </message>
    <message>
        <source>other pointer</source>
        <translation>其他指点设备</translation>
    </message>
    <message>
        <source>touch and pen: not mapped by kvZelmo (%1)</source>
        <translation>触摸屏和手写笔：kvZelmo 不做映射（%1）</translation>
    </message>
    <message>
        <source>no monitor (whole screen)</source>
        <translation>无显示器（整个屏幕）</translation>
    </message>
    <message>
        <source>%1, mapped</source>
        <translation>%1，已映射</translation>
    </message>
    <message>
        <source>%1, not mapped yet (kvZelmo maps it while it runs)</source>
        <translation>%1，尚未映射（kvZelmo 运行时会映射）</translation>
    </message>
    <message>
        <source>%1 (monitor absent)</source>
        <translation>%1（显示器不存在）</translation>
    </message>
    <message>
        <source>touch and pen: &quot;%1&quot; (%2) -&gt; %3</source>
        <translation>触摸屏和手写笔：&quot;%1&quot;（%2）-&gt; %3</translation>
    </message>
    <message>
        <source>touch and pen: no touchscreen or pen found</source>
        <translation>触摸屏和手写笔：未发现触摸屏或手写笔</translation>
    </message>
    <message>
        <source>Wayland session: the compositor maps touch and pen input</source>
        <translation>Wayland 会话：由合成器映射触摸屏和手写笔输入</translation>
    </message>
    <message>
        <source>cannot open the X display</source>
        <translation>无法打开 X 显示</translation>
    </message>
    <message>
        <source>the X server lacks XInput 2</source>
        <translation>X 服务器缺少 XInput 2</translation>
    </message>
    <message>
        <source>the X server lacks RandR 1.5</source>
        <translation>X 服务器缺少 RandR 1.5</translation>
    </message>
</context>
</TS>
