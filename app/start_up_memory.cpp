/*
 * Schedules a single malloc_trim on glibc; on other C libraries it does nothing.
 */
#include "app/start_up_memory.h"

#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {
constexpr int kAfterStartMs = 3000;
}

void ReturnStartUpMemoryLater(QObject* context) {
#if defined(__GLIBC__)
    QTimer::singleShot(kAfterStartMs, context, [] { malloc_trim(0); });
#else
    (void)context;
#endif
}
