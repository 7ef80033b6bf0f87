// Controls of settings an administrator locked: shown disabled, with the
// tool tip "由管理员设置", so that the panel never offers a change the
// settings would refuse.
#pragma once

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QString>
#include <QWidget>

#include "settings/settings_store.h"

// "Set by your administrator": the tool tip of a locked setting's controls.
inline QString LockedSettingToolTip() {
    return QCoreApplication::translate("LockedControls", "由管理员设置");
}

inline void ShowLockedWhen(bool locked, QWidget* control) {
    if (!locked)
        return;
    control->setEnabled(false);
    control->setToolTip(LockedSettingToolTip());
}

inline void ShowLockedWhen(bool locked, QAction* item, QMenu* menu) {
    if (!locked)
        return;
    item->setEnabled(false);
    item->setToolTip(LockedSettingToolTip());
    menu->setToolTipsVisible(true);
}
