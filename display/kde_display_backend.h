// KDE Plasma: `kscreen-doctor -j` lists the outputs and
// `kscreen-doctor output.NAME.rotation.left` turns one.
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QStringList>

#include "display/tool_run.h"

#include "display/display_backend.h"

class KdeDisplayBackend : public DisplayBackend {
    Q_OBJECT

public:
    // kscreen-doctor runs with `environment` and the Wayland platform, which
    // it needs whatever platform the panel itself uses.
    explicit KdeDisplayBackend(const QProcessEnvironment& environment, QObject* parent = nullptr);

    DisplayFamily family() const override { return DisplayFamily::Kde; }
    DisplayCallResult listMonitors(DisplayMonitorList* monitors, const std::atomic<bool>* cancel) override;
    DisplayCallResult rotate(const QString& output, DisplayRotation rotation,
                             const std::atomic<bool>* cancel, int timeoutMs) override;
    // kscreen-doctor is a whole Qt program (some 20 ms of CPU a run); the
    // X server's RandR events (Xwayland) report changes in between.
    int pollIntervalMs() const override { return 10000; }

    // The enabled, connected outputs of kscreen-doctor's JSON, ordered by
    // position; false when the text is not its JSON.
    static bool ParseListing(const QByteArray& json, DisplayMonitorList* monitors);

private:
    ToolRun doctor(const QStringList& arguments, const std::atomic<bool>* cancel) const;
    QProcessEnvironment environment;
};
