/* Starts a program and tells when its window becomes viewable on the X
 * server: the time from just before fork() to the first X event after
 * which a window carrying the child's _NET_WM_PID and a title containing
 * the given text is mapped with all its ancestors (IsViewable). Window
 * manager frames are allowed for: every event re-checks the tree down to
 * four levels below the root. The watcher then stays the program's parent, passes
 * SIGTERM/SIGINT on and exits with its status.
 *
 * Usage: panel_watch TITLE_TEXT TIMEOUT_S PROGRAM [ARGS...]
 * Prints "pid N", then "panel_ms X.X" (or "panel_ms none") on stdout.
 * The program gets the watcher's environment; DISPLAY names the server. */
#define _GNU_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static pid_t child = -1;

static double NowMs(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static void PassOn(int sig) {
    if (child > 0) kill(child, sig);
}

/* Windows vanish between a query and the next request: ignore those errors. */
static int IgnoreErrors(Display* d, XErrorEvent* e) {
    (void)d;
    (void)e;
    return 0;
}

static long WindowPid(Display* d, Window w, Atom pidAtom) {
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = NULL;
    long pid = -1;
    if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after, &data) == Success &&
        data && n == 1 && format == 32)
        pid = (long)*(unsigned long*)data;
    if (data) XFree(data);
    return pid;
}

static int TitleHas(Display* d, Window w, Atom nameAtom, Atom utf8, const char* text) {
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = NULL;
    int found = 0;
    if (XGetWindowProperty(d, w, nameAtom, 0, 256, False, utf8, &type, &format, &n, &after, &data) == Success &&
        data)
        found = strstr((const char*)data, text) != NULL;
    if (data) XFree(data);
    if (!found) {
        char* name = NULL;
        if (XFetchName(d, w, &name) && name) {
            found = strstr(name, text) != NULL;
            XFree(name);
        }
    }
    return found;
}

static int IsPanel(Display* d, Window w, const char* text) {
    static Atom pidAtom, nameAtom, utf8;
    if (!pidAtom) {
        pidAtom = XInternAtom(d, "_NET_WM_PID", False);
        nameAtom = XInternAtom(d, "_NET_WM_NAME", False);
        utf8 = XInternAtom(d, "UTF8_STRING", False);
    }
    if (WindowPid(d, w, pidAtom) != child) return 0;
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable || a.override_redirect) return 0;
    return TitleHas(d, w, nameAtom, utf8, text);
}

/* Window manager frames hold the client one or two levels down (KWin). */
static int PanelViewable(Display* d, Window w, const char* text, int depth) {
    Window r, p, *children = NULL;
    unsigned int n = 0;
    int found = 0;
    if (depth > 0 && IsPanel(d, w, text)) return 1;
    if (depth >= 4 || !XQueryTree(d, w, &r, &p, &children, &n)) return 0;
    for (unsigned int i = 0; i < n && !found; ++i) found = PanelViewable(d, children[i], text, depth + 1);
    if (children) XFree(children);
    return found;
}

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: %s TITLE_TEXT TIMEOUT_S PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    const char* text = argv[1];
    const double timeoutMs = atof(argv[2]) * 1000.0;
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "panel_watch: cannot open display\n");
        return 2;
    }
    XSetErrorHandler(IgnoreErrors);
    Window root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureNotifyMask);
    XSync(d, False);

    const double start = NowMs();
    child = fork();
    if (child < 0) return 2;
    if (child == 0) {
        close(ConnectionNumber(d));
        execvp(argv[3], argv + 3);
        _exit(127);
    }
    signal(SIGTERM, PassOn);
    signal(SIGINT, PassOn);
    printf("pid %ld\n", (long)child);
    fflush(stdout);

    double shownAt = -1;
    while (shownAt < 0 && NowMs() - start < timeoutMs) {
        int status;
        if (waitpid(child, &status, WNOHANG) == child) {
            printf("panel_ms none\n");
            return 1;
        }
        int changed = 0;
        double eventAt = 0;
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (!changed) eventAt = NowMs();
            changed = 1;
            /* A new top-level: follow its own map and reparent events too. */
            if (e.type == CreateNotify && e.xcreatewindow.parent == root)
                XSelectInput(d, e.xcreatewindow.window, StructureNotifyMask | SubstructureNotifyMask);
        }
        if (changed && PanelViewable(d, root, text, 0)) {
            shownAt = eventAt;
            break;
        }
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(ConnectionNumber(d), &fds);
        struct timeval tv = {0, 100000};
        select(ConnectionNumber(d) + 1, &fds, NULL, NULL, &tv);
    }
    if (shownAt >= 0)
        printf("panel_ms %.1f\n", shownAt - start);
    else
        printf("panel_ms none\n");
    fflush(stdout);
    XCloseDisplay(d);

    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
