// The version of the toolkit, as the build names it: every program prints
// it for --version, and the records of runs and scores carry it.
//
// Threads: constants only; safe from any thread.
#ifndef TESSELA_BASE_VERSION_H_
#define TESSELA_BASE_VERSION_H_

#include <string_view>

namespace tessela {

// "1.2.0"; valid for the whole run.
std::string_view tessela_version();

}  // namespace tessela

#endif  // TESSELA_BASE_VERSION_H_
