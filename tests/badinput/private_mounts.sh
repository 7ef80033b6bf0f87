#!/bin/sh
# Runs the test in a mount namespace of its own where that is allowed (root),
# so that the read-only mounts it makes vanish with it; otherwise as it is,
# and the cases that need such a mount skip.
if unshare --mount --propagation private true 2>/dev/null; then
  exec unshare --mount --propagation private "$@"
fi
exec "$@"
