/* Preloaded into the ARM64 test programs that run under qemu user emulation.
 *
 * Qt 5.15's QProcess asks whether the kernel has pidfds by calling
 * waitid(P_PIDFD, ...) through syscall(). qemu-user 7.2 passes that call on,
 * so Qt goes on to start children with clone(CLONE_PIDFD), which qemu
 * refuses: every start fails, and a failed start can leave a QProcess that
 * believes it runs pid -1, whose destructor then sends SIGKILL to pid -1,
 * that is to every process the user may signal. Failing the probe the way
 * an older kernel would (EINVAL) puts Qt on its plain fork() path. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdarg.h>
#include <sys/syscall.h>

#ifndef P_PIDFD
#define P_PIDFD 3
#endif

/* Looked up by the test mains, which refuse to run without the shim. */
int kvzelmo_qemu_shim_loaded = 1;

typedef long (*syscall_fn)(long, ...);

long syscall(long number, ...)
{
    va_list ap;
    long a[6];
    va_start(ap, number);
    for (int i = 0; i < 6; ++i)
        a[i] = va_arg(ap, long);
    va_end(ap);

    if (number == SYS_waitid && a[0] == P_PIDFD) {
        errno = EINVAL;
        return -1;
    }
    static syscall_fn real;
    if (!real)
        real = (syscall_fn)dlsym(RTLD_NEXT, "syscall");
    return real(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}
