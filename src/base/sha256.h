// SHA-256 (FIPS 180-4) of a whole byte string, for records that say which
// file a run or a score was made with. None of the libraries the system
// links exposes a digest, and one function of seventy lines does not
// justify a new dependency.
#ifndef TESSELA_BASE_SHA256_H_
#define TESSELA_BASE_SHA256_H_

#include <string>
#include <string_view>

namespace tessela {

// The digest of bytes as 64 lower-case hexadecimal digits. Pure; safe from
// any thread.
std::string sha256_hex(std::string_view bytes);

}  // namespace tessela

#endif  // TESSELA_BASE_SHA256_H_
