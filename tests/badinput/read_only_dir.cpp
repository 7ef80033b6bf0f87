/*
 * Builds a temporary directory holding one file, then lays a read-only bind mount of the directory
 * over itself. It does this only when the process's mount namespace differs from its parent's. The
 * constructor stops at the first failure, stores the reason in why_ and leaves mounted_ false. The
 * destructor detaches the mount, and only then does the QTemporaryDir member get destroyed.
 */
#include "read_only_dir.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace kvtest {

namespace {

std::string LinkTarget(const char* path) {
    char target[128] = {};
    // readlink does not add a terminating NUL. One byte of the buffer stays spare, and the
    // returned length bounds the string. A failure (-1) or an empty link gives an empty string.
    const ssize_t length = ::readlink(path, target, sizeof target - 1);
    return length > 0 ? std::string(target, static_cast<size_t>(length)) : std::string();
}

}  // namespace

// Compared with the parent's (ctest, a shell): PID 1 may be unreadable here.
bool InPrivateMountNamespace() {
    const std::string own = LinkTarget("/proc/self/ns/mnt");
    const std::string parent = LinkTarget(("/proc/" + std::to_string(::getppid()) + "/ns/mnt").c_str());
    // An unreadable link on either side counts as not private.
    return !own.empty() && !parent.empty() && own != parent;
}

ReadOnlyDir::ReadOnlyDir(const QString& name, const QByteArray& content) {
    if (!InPrivateMountNamespace()) {
        why_ = QStringLiteral("not in a private mount namespace (run under unshare --mount as root)");
        return;
    }
    QFile file(dir_.filePath(name));
    if (!dir_.isValid() || !file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        why_ = QStringLiteral("cannot write the file to protect");
        return;
    }
    file.close();
    const QByteArray path = QFile::encodeName(dir_.path());
    // This takes two calls because the bind is made first and remounting it with MS_RDONLY is what
    // makes it read-only. If either call fails, any bind already made is lazily detached.
    if (::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        why_ = QStringLiteral("read-only bind mount failed: ") + QString::fromLocal8Bit(std::strerror(errno));
        ::umount2(path.constData(), MNT_DETACH);
        return;
    }
    mounted_ = true;
}

ReadOnlyDir::~ReadOnlyDir() {
    // MNT_DETACH unmounts even while something still has files open under the directory.
    if (mounted_)
        ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
}

}  // namespace kvtest
