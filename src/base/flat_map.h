// A hash map from 64-bit keys to 32-bit values with open addressing: the
// index of the graph's nodes by (document, sentence) and of its links by
// pair of nodes. Keys are spread by a strong mix, so keys that differ only
// in their low or high half do not crowd together.
//
// Threads: a plain container; const calls only read it, so they may run on
// several threads at once while no thread changes it.
#ifndef TESSELA_BASE_FLAT_MAP_H_
#define TESSELA_BASE_FLAT_MAP_H_

#include <cstdint>
#include <vector>

namespace tessela {

// Two 32-bit numbers as one key.
inline uint64_t key_of(uint32_t high, uint32_t low) { return uint64_t{high} << 32 | low; }

class FlatMap {
 public:
  // The value for key, or nullptr. Valid until the next insertion.
  const uint32_t* find(uint64_t key) const {
    if (slots_.empty()) return nullptr;
    for (size_t i = mix(key) & mask_;; i = (i + 1) & mask_) {
      const Slot& s = slots_[i];
      if (!s.used) return nullptr;
      if (s.key == key) return &s.value;
    }
  }

  // Inserts key with value unless key is there; the stored value, and
  // whether it was inserted.
  std::pair<uint32_t, bool> insert(uint64_t key, uint32_t value) {
    if ((size_ + 1) * 4 > slots_.size() * 3) grow();
    for (size_t i = mix(key) & mask_;; i = (i + 1) & mask_) {
      Slot& s = slots_[i];
      if (!s.used) {
        s = {key, value, true};
        ++size_;
        return {value, true};
      }
      if (s.key == key) return {s.value, false};
    }
  }

  void reserve(size_t n) {
    size_t capacity = 16;
    while (capacity * 3 < n * 4 + 4) capacity *= 2;
    if (capacity > slots_.size()) rehash(capacity);
  }

  size_t size() const { return size_; }
  void clear() {
    slots_.clear();
    size_ = 0;
    mask_ = 0;
  }

 private:
  struct Slot {
    uint64_t key = 0;
    uint32_t value = 0;
    bool used = false;
  };

  static size_t mix(uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    k *= 0xc4ceb9fe1a85ec53ULL;
    k ^= k >> 33;
    return static_cast<size_t>(k);
  }

  void grow() { rehash(slots_.empty() ? 16 : slots_.size() * 2); }

  void rehash(size_t capacity) {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(capacity, Slot{});
    mask_ = capacity - 1;
    size_ = 0;
    for (const Slot& s : old) {
      if (s.used) insert(s.key, s.value);
    }
  }

  std::vector<Slot> slots_;
  size_t mask_ = 0;
  size_t size_ = 0;
};

}  // namespace tessela

#endif  // TESSELA_BASE_FLAT_MAP_H_
