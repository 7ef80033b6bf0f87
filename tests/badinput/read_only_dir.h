// A temporary directory that even root cannot write to: a read-only bind
// mount of itself. Made only inside a private mount namespace (the test
// runs under `unshare --mount`), so that nothing outlives the process.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace kvtest {

class ReadOnlyDir {
public:
    // Writes `name` with `content` into the directory, then makes it read-only.
    ReadOnlyDir(const QString& name, const QByteArray& content);
    ~ReadOnlyDir();
    ReadOnlyDir(const ReadOnlyDir&) = delete;
    ReadOnlyDir& operator=(const ReadOnlyDir&) = delete;

    // False, with the reason, when the directory could not be made read-only.
    bool isValid() const { return mounted_; }
    QString whyNot() const { return why_; }
    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
    QString why_;
};

// Whether this process has a mount namespace other than its parent's.
bool InPrivateMountNamespace();

}  // namespace kvtest
