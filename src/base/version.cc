/*
 * Returns the version the build defines, or "0" without one.
 */
#include "base/version.h"

#ifndef TESSELA_VERSION
#define TESSELA_VERSION "0"
#endif

namespace tessela {

std::string_view tessela_version() { return TESSELA_VERSION; }

}  // namespace tessela
