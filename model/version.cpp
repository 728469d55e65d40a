/*
 * Defines the one version text that version.h declares extern.
 */
#include "model/version.h"

const char dorven_version[] = "1.21L";
