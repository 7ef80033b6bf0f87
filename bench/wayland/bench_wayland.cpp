// bench_wayland [turns]: for phoc (wlroots), kwin_wayland (KDE) and mutter
// (GNOME), the time one backend turn takes (the tool or D-Bus call returns
// once the compositor applied it), and the time until wayland-info sees it.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "display/backend_choice.h"
#include "display/display_backend.h"
#include "display/display_rotation.h"
#include "wayland_compositor.h"

namespace {

// Nearest-rank percentile over a sorted copy. It returns 0 when there are no samples, and min
// clamps the index to the last element. For example, 20 samples at p = 0.95 give 0.95 × 19 + 0.5 =
// 18.55, so index 18.
double Percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // At least four turns, so each rotation in the cycle is used at least once; the default is 20.
    const int turns = argc > 1 ? std::max(4, atoi(argv[1])) : 20;
    const struct {
        const char* name;
        kvtest::WaylandCompositor::Kind kind;
        DisplayFamily family;
    } families[] = {{"wlroots (phoc, wlr-randr)", kvtest::WaylandCompositor::Kind::Phoc, DisplayFamily::Wlroots},
                    {"kde (kwin_wayland, kscreen-doctor)", kvtest::WaylandCompositor::Kind::KWin, DisplayFamily::Kde},
                    {"gnome (mutter, DisplayConfig)", kvtest::WaylandCompositor::Kind::Mutter, DisplayFamily::Gnome}};
    const DisplayRotation cycle[] = {DisplayRotation::Left, DisplayRotation::Inverted, DisplayRotation::Right,
                                     DisplayRotation::Normal};
    std::printf("| Family | turns | turn call median | p95 | call + independent read-back median |\n|---|---|---|---|---|\n");
    for (const auto& f : families) {
        QString why;
        auto compositor = kvtest::WaylandCompositor::Start(f.kind, &why);
        if (!compositor) {
            std::printf("| %s | skipped: %s | | | |\n", f.name, qPrintable(why));
            continue;
        }
        auto backend = MakeDisplayBackend(f.family, compositor->environment());
        // Turns the second output the compositor names; at(1) requires that it names at least two.
        const QString output = compositor->outputNames().at(1);
        std::vector<double> call, seen;
        for (int i = 0; i < turns; ++i) {
            // Consecutive turns always ask for a different rotation, so every call has a change to
            // apply.
            const DisplayRotation r = cycle[i % 4];
            QElapsedTimer clock;
            clock.start();
            const DisplayCallResult result = backend->rotate(output, r);
            // Measures only the backend's rotate call, including a call that fails.
            call.push_back(clock.nsecsElapsed() / 1e6);
            if (!result.ok) {
                std::fprintf(stderr, "%s: %s\n", f.name, qPrintable(result.failure));
                // Stops this family at its first failure. Its row still counts the failed call
                // among the turns.
                break;
            }
            // The loop busy-polls the compositor's own read-back until it reports the new
            // transform, or until 5 s have passed since the call began. The recorded time is the
            // call plus read-back, even on a timeout.
            if (i < 8) {  // the reader itself takes ~50 ms a run; sample a few
                while (compositor->Transforms().value(output) != WaylandTransformName(r) && clock.elapsed() < 5000) {
                }
                seen.push_back(clock.nsecsElapsed() / 1e6);
            }
        }
        std::printf("| %s | %zu | %.1f ms | %.1f ms | %.1f ms |\n", f.name, call.size(), Percentile(call, 0.5),
                    Percentile(call, 0.95), Percentile(seen, 0.5));
    }
    return 0;
}
