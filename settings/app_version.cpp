/*
 * Defines the version text as the KVZELMO_VERSION macro's string.
 */
#include "settings/app_version.h"

const char kApplicationVersion[] = KVZELMO_VERSION;
