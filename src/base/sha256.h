// SHA-256 (FIPS 180-4), for records that say which file a run or a score
// was made with. None of the libraries the system links exposes a digest,
// and a hundred lines do not justify a new dependency.
#ifndef TESSELA_BASE_SHA256_H_
#define TESSELA_BASE_SHA256_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessela {

// A digest taken piece by piece, so that a file is hashed as it is read
// rather than read again for it: the pieces given to update, in order,
// digest as their concatenation would. A plain value; safe from any thread
// on objects not shared.
class Sha256 {
 public:
  // How the blocks are mixed: by the processor's SHA instructions where it
  // has them (x86-64's SHA extensions, several times as fast), else in
  // plain C++. kPortable is for outside callers: the tests and benchmarks
  // that hold the two to the same digests and time them.
  enum class Engine { kFastest, kPortable };
  explicit Sha256(Engine engine = Engine::kFastest);

  void update(std::string_view bytes);
  // The digest of everything given so far as 64 lower-case hexadecimal
  // digits; the object then starts again, as a new one of its engine.
  std::string final_hex();

 private:
  using Blocks = void (*)(uint32_t* state, const unsigned char* data, size_t blocks);
  Engine engine_;
  Blocks blocks_;
  std::array<uint32_t, 8> state_ = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                    0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  unsigned char block_[64] = {};
  size_t held_ = 0;      // bytes of block_ waiting for the rest of their block
  uint64_t length_ = 0;  // bytes given in all
};

// The digest of bytes as 64 lower-case hexadecimal digits. Pure; safe from
// any thread.
std::string sha256_hex(std::string_view bytes);

}  // namespace tessela

#endif  // TESSELA_BASE_SHA256_H_
