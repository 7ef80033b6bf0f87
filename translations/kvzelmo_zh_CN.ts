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
        <source>kvzelmo: %1; a running X11 desktop is needed.</source>
        <translation>kvzelmo：%1；需要一个正在运行的 X11 桌面。</translation>
    </message>
</context>
</TS>
