// wlroots compositors (sway, labwc, wayfire, phoc…): `wlr-randr` lists the
// outputs and `wlr-randr --output NAME --transform 90` turns one.
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>

#include "display/display_backend.h"

class WlrootsDisplayBackend : public DisplayBackend {
    Q_OBJECT

public:
    // The tool runs with `environment` (WAYLAND_DISPLAY, XDG_RUNTIME_DIR).
    explicit WlrootsDisplayBackend(const QProcessEnvironment& environment, QObject* parent = nullptr)
        : DisplayBackend(parent), environment(environment) {}

    DisplayFamily family() const override { return DisplayFamily::Wlroots; }
    DisplayCallResult listMonitors(DisplayMonitorList* monitors, const std::atomic<bool>* cancel) override;
    DisplayCallResult rotate(const QString& output, DisplayRotation rotation,
                             const std::atomic<bool>* cancel, int timeoutMs) override;

    // The enabled outputs in wlr-randr's text, ordered by position (left to
    // right, then top to bottom), each with its logical rectangle.
    static DisplayMonitorList ParseListing(const QByteArray& text);

private:
    QProcessEnvironment environment;
};

// Outputs ordered left to right, then top to bottom: the order of the icons.
void SortByPosition(DisplayMonitorList& monitors);
