// Start-up leaves megabytes of freed heap (fonts, pictures, the first
// layout) that the allocator keeps; a program that idles for weeks should
// give them back once.
#pragma once

class QObject;

// Returns the heap freed during start-up to the system, once, a few seconds
// after the event loop starts (the first paint and the first scans are done
// by then). `context` owns the one-shot timer.
void ReturnStartUpMemoryLater(QObject* context);
