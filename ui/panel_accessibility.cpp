/*
 * Gives the panel's sensor and display icons their own accessibility interface. A factory
 * installed once through QAccessible turns each CMySensorBmp or CMyDisplayBmp into an
 * IconAccessible, whose name and menu action call back into that icon. For any other object the
 * factory returns nullptr, and Qt's usual interfaces serve it.
 */
#include "ui/panel_accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMetaObject>
#include <QPointer>
#include <functional>

#include "ui/cmydisplaybmp.h"
#include "ui/cmysensorbmp.h"

namespace {

// A control that opens a menu; its name is asked for live, so it is never stale.
class IconAccessible : public QAccessibleWidget {
public:
    IconAccessible(QWidget* icon, std::function<QString()> name, std::function<void()> openMenu)
        : QAccessibleWidget(icon, QAccessible::ButtonMenu), name(std::move(name)), openMenu(std::move(openMenu)) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name)
            return name();
        return QAccessibleWidget::text(kind);
    }
    // Press is not listed here but still opens the menu, so a client that only sends the default
    // press action works.
    QStringList actionNames() const override { return {showMenuAction(), setFocusAction()}; }
    void doAction(const QString& action) override {
        if (action == showMenuAction() || action == pressAction()) {
            // After the bus call has returned: the menu runs its own event loop.
            QPointer<QWidget> icon(widget());
            auto open = openMenu;
            QMetaObject::invokeMethod(widget(), [icon, open] {
                if (icon)
                    open();
            }, Qt::QueuedConnection);
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    std::function<QString()> name;
    std::function<void()> openMenu;
};

QAccessibleInterface* PanelIconFactory(const QString&, QObject* object) {
    if (auto* sensor = dynamic_cast<CMySensorBmp*>(object))
        return new IconAccessible(sensor, [sensor] { return sensor->AccessibleName(); },
                                  [sensor] { sensor->ShowMenuAtIcon(); });
    if (auto* display = dynamic_cast<CMyDisplayBmp*>(object))
        return new IconAccessible(display, [display] { return display->AccessibleName(); },
                                  [display] { display->ShowMenuAtIcon(); });
    return nullptr;
}

}  // namespace

void InstallPanelAccessibility() {
    // A function-local flag turns repeat calls into no-ops, so the factory is registered only
    // once.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(PanelIconFactory);
}
