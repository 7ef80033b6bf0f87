/* The native twin of the qemu shim: native programs started by the ARM64
 * tests (X servers, xrandr, the tray host, qemu itself) inherit the same
 * LD_PRELOAD, which names this library for their architecture. */
