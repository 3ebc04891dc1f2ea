/*
 * Hashes data in 64-byte blocks through a function pointer chosen when a Sha256 is made. update()
 * mixes whole blocks straight from the caller's bytes and keeps the remainder in block_;
 * final_hex() pads that remainder, mixes it and resets the object. Both block functions read and
 * leave the state as the same eight words in the same order, so either can serve one object.
 * Between calls held_ stays below 64, which the padding relies on.
 */
#include "base/sha256.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace tessela {

namespace {

constexpr std::array<uint32_t, 64> kRound = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr uint32_t rotate(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// Mixes one 64-byte block into the state.
void compress(uint32_t* state, const unsigned char* block) {
  uint32_t w[64];
  for (int i = 0; i < 16; ++i) {
    // The first byte is the most significant whatever the machine's byte order: 61 62 63 80
    // becomes 0x61626380.
    w[i] = uint32_t{block[4 * i]} << 24 | uint32_t{block[4 * i + 1]} << 16 |
           uint32_t{block[4 * i + 2]} << 8 | uint32_t{block[4 * i + 3]};
  }
  // Each word needs the one two places back, so the schedule has to be filled in rising order.
  for (int i = 16; i < 64; ++i) {
    uint32_t s0 = rotate(w[i - 15], 7) ^ rotate(w[i - 15], 18) ^ (w[i - 15] >> 3);
    uint32_t s1 = rotate(w[i - 2], 17) ^ rotate(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
  for (int i = 0; i < 64; ++i) {
    uint32_t t1 = h + (rotate(e, 6) ^ rotate(e, 11) ^ rotate(e, 25)) + ((e & f) ^ (~e & g)) +
                  kRound[i] + w[i];
    uint32_t t2 = (rotate(a, 2) ^ rotate(a, 13) ^ rotate(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    // Assigned from h down to a, so that each variable takes its neighbour's value before that is
    // overwritten; e needs the old d, and a comes last.
    h = g, g = f, f = e, e = d + t1, d = c, c = b, b = a, a = t1 + t2;
  }
  const uint32_t mixed[8] = {a, b, c, d, e, f, g, h};
  for (int i = 0; i < 8; ++i) state[i] += mixed[i];
}

void portable_blocks(uint32_t* state, const unsigned char* data, size_t blocks) {
  for (size_t k = 0; k < blocks; ++k) compress(state, data + 64 * k);
}

#if defined(__x86_64__)
// The SHA extensions keep the state as two registers, ABEF and CDGH, and
// take four rounds' message words and constants in one register, two
// rounds an instruction.
__attribute__((target("sha,sse4.1,ssse3"))) void instruction_blocks(uint32_t* state,
                                                                    const unsigned char* data,
                                                                    size_t blocks) {
  // Byte 0 of the mask is 3, byte 1 is 2 and so on: the shuffle reverses the bytes within each
  // 32-bit lane and leaves the lanes in order.
  const __m128i big_endian = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
  __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state));
  __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4));
  // Register names list the lanes from high to low. A load puts state[0] in the lowest lane, hence
  // dcba; these four steps regroup the words into abef and cdgh.
  const __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
  const __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
  __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
  __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);
  for (size_t k = 0; k < blocks; ++k, data += 64) {
    const __m128i abef_before = abef, cdgh_before = cdgh;
    __m128i w[4];
    for (int j = 0; j < 4; ++j) {
      w[j] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * j)),
                              big_endian);
    }
#pragma GCC unroll 16
    // Each pass does four rounds. w is a ring of four registers holding the last 16 message words:
    // pass 4 replaces words 0 to 3 in w[0] with words 16 to 19.
    for (int i = 0; i < 16; ++i) {
      if (i >= 4) {
        // W[i] from W[i-4], W[i-3], W[i-2] and W[i-1], four words at once.
        const __m128i partial = _mm_add_epi32(_mm_sha256msg1_epu32(w[i & 3], w[(i + 1) & 3]),
                                              _mm_alignr_epi8(w[(i + 3) & 3], w[(i + 2) & 3], 4));
        // The two upper new words depend on the two lower ones, which this instruction works out
        // first; partial already holds the other three terms of each sum.
        w[i & 3] = _mm_sha256msg2_epu32(partial, w[(i + 3) & 3]);
      }
      __m128i words = _mm_add_epi32(
          w[i & 3], _mm_loadu_si128(reinterpret_cast<const __m128i*>(kRound.data() + 4 * i)));
      // Two rounds turn the old ABEF into the new CDGH, so only the new ABEF is computed. It lands
      // in cdgh, the names being swapped until the second instruction swaps them back.
      cdgh = _mm_sha256rnds2_epu32(cdgh, abef, words);
      // The instruction reads only the two low lanes, so the words for the next two rounds are
      // moved down.
      words = _mm_shuffle_epi32(words, 0x0E);
      abef = _mm_sha256rnds2_epu32(abef, cdgh, words);
    }
    abef = _mm_add_epi32(abef, abef_before);
    cdgh = _mm_add_epi32(cdgh, cdgh_before);
  }
  // Undoes the regrouping made before the loop, so that the state is stored from a to h again.
  const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
  const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
  dcba = _mm_blend_epi16(feba, dchg, 0xF0);
  hgfe = _mm_alignr_epi8(dchg, feba, 8);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), dcba);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), hgfe);
}

// All three extensions named in the target of instruction_blocks must be present. The second query
// overwrites the registers, so the flags of the first are saved before it.
bool has_sha_instructions() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
  const bool ssse3 = c & bit_SSSE3, sse41 = c & bit_SSE4_1;
  if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
  return ssse3 && sse41 && (b & bit_SHA);
}
#endif

// Returns a pointer to a block function. The processor is asked once, at the first call, and the
// static keeps the answer for later ones.
void (*fastest_blocks())(uint32_t*, const unsigned char*, size_t) {
#if defined(__x86_64__)
  static const bool instructions = has_sha_instructions();
  if (instructions) return instruction_blocks;
#endif
  return portable_blocks;
}

}  // namespace

Sha256::Sha256(Engine engine)
    : engine_(engine), blocks_(engine == Engine::kPortable ? portable_blocks : fastest_blocks()) {}

void Sha256::update(std::string_view bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t size = bytes.size();
  length_ += size;
  // Completes a block begun earlier. With 60 bytes held and 10 given, 4 fill the block and the
  // other 6 are held below.
  if (held_ > 0) {
    const size_t take = std::min(size, sizeof block_ - held_);
    std::memcpy(block_ + held_, data, take);
    held_ += take;
    data += take;
    size -= take;
    // The input is used up here; going on would set held_ to 0 and lose the bytes waiting.
    if (held_ < sizeof block_) return;
    blocks_(state_.data(), block_, 1);
    held_ = 0;
  }
  const size_t whole = size / sizeof block_;
  if (whole > 0) blocks_(state_.data(), data, whole);
  data += whole * sizeof block_;
  size -= whole * sizeof block_;
  std::memcpy(block_, data, size);
  held_ = size;
}

std::string Sha256::final_hex() {
  // The bit 1, zeros, and the length in bits in the last 8 bytes.
  unsigned char tail[128] = {};
  std::memcpy(tail, block_, held_);
  tail[held_] = 0x80;
  // The marker and the length need 9 bytes after those held: 55 held bytes still fit one block, 56
  // take a second.
  const size_t tail_size = held_ + 1 + 8 <= 64 ? 64 : 128;
  const uint64_t bits = length_ * 8;
  // Written from the last byte backwards, which makes the length big-endian: 3 bytes of input are
  // 24 bits, so the tail ends in 0x18.
  for (int k = 0; k < 8; ++k) tail[tail_size - 1 - k] = static_cast<unsigned char>(bits >> (8 * k));
  blocks_(state_.data(), tail, tail_size / 64);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(64);
  for (uint32_t word : state_) {
    for (int shift = 28; shift >= 0; shift -= 4) hex += kHex[(word >> shift) & 0xF];
  }
  *this = Sha256(engine_);
  return hex;
}

std::string sha256_hex(std::string_view bytes) {
  Sha256 digest;
  digest.update(bytes);
  return digest.final_hex();
}

}  // namespace tessela
