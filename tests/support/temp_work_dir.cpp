/*
 * Implements the scoped working-directory and environment changes: each constructor records the
 * prior state before changing anything, and each destructor puts back exactly that state.
 */
#include "temp_work_dir.h"

#include <QDir>

namespace kvtest {

TempWorkDir::TempWorkDir() : previous_(QDir::currentPath()) {
    entered_ = dir_.isValid() && QDir::setCurrent(dir_.path());
}

TempWorkDir::~TempWorkDir() {
    if (entered_) QDir::setCurrent(previous_);
}

ScopedEnv::ScopedEnv(const char* name, const std::optional<QByteArray>& value) : name_(name) {
    // An unset variable stays distinct from an empty one, so the destructor unsets rather than
    // empties it.
    if (qEnvironmentVariableIsSet(name)) old_ = qgetenv(name);
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    if (old_)
        qputenv(name_.constData(), *old_);
    else
        qunsetenv(name_.constData());
}

}  // namespace kvtest
