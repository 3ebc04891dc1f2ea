#include "operators/executor.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

// The neighbours of the current anchor by their three numbers. A rule with a
// condition holds only for a pair linked by some relation, and in a large
// ranking nearly every pair is not: one look here passes such a pair over
// instead of each rule walking the anchor's lists for its relation name.
class Vizinhos {
 public:
  // Whether s2 is in one of s1's lists, that is, whether bre finds it under
  // some relation name. s1 is taken as the anchor of the previous call
  // unless esquecer was called since.
  bool ligados(const NoSENCST& s1, const NoSENCST& s2) {
    if (!valido_) recolher(s1);
    const uint32_t b = bit(s2);
    if ((filtro_[b / 64] >> (b % 64) & 1) == 0) return false;
    for (const NoSENCST* no : nos_) {
      if (*no == s2) return true;
    }
    return false;
  }

  // The anchor's place now holds another sentence, or will.
  void esquecer() { valido_ = false; }

 private:
  // One of 512 bits per node: a clear bit proves the node is no neighbour.
  static uint32_t bit(const NoSENCST& no) {
    const uint32_t h = static_cast<uint32_t>(no.nro_sentenca) * 0x9E3779B1u ^
                       static_cast<uint32_t>(no.nro_documento) * 0x85EBCA77u ^
                       static_cast<uint32_t>(no.nro_colecao) * 0xC2B2AE3Du;
    return h >> 23;
  }

  void recolher(const NoSENCST& s1) {
    valido_ = true;
    nos_.clear();
    filtro_.fill(0);
    for (const auto* lista : {&s1.incidentes(), &s1.saentes(), &s1.neutras()}) {
      for (const NoSENCST& no : *lista) {
        nos_.push_back(&no);
        const uint32_t b = bit(no);
        filtro_[b / 64] |= uint64_t{1} << (b % 64);
      }
    }
  }

  bool valido_ = false;
  std::vector<const NoSENCST*> nos_;
  std::array<uint64_t, 8> filtro_{};
};

}  // namespace

void deslocar(std::vector<NoSENCST>& R, int32_t& /*z*/, int32_t& w,
              int32_t& px) {
  const int32_t n = static_cast<int32_t>(R.size());
  if (w < 0 || w >= n || px < 0) return;
  // Only reached after the anchor itself was removed while px stood on the
  // partner: moving would lose an entry, so the partner stays and the scan
  // goes on past the insertion point.
  if (px > w) {
    w = px;
    return;
  }
  if (px < w) {
    // A rotation by one place: one move per entry, where std::rotate would
    // swap each.
    NoSENCST subindo = std::move(R[static_cast<size_t>(w)]);
    std::move_backward(R.begin() + px, R.begin() + w, R.begin() + w + 1);
    R[static_cast<size_t>(px)] = std::move(subindo);
  }
  ++px;
  w = px;
}

void OperatorExecutor(const Operator_CST* OP, std::vector<NoSENCST>& VecR) {
  if (OP == nullptr) return;
  const int32_t n = static_cast<int32_t>(VecR.size());
  if (n == 0) return;
  int32_t pos_s1 = 0;
  int32_t px = 1;
  int32_t pos_s2 = 1;
  int32_t flag = 0;
  auto marcada = [&VecR](int32_t pos) {
    return VecR[static_cast<size_t>(pos)].marcada;
  };
  Vizinhos vizinhos;
  // With every rule conditioned on a link, a pair with no link does nothing,
  // and the scan runs straight on to the anchor's next unmarked neighbour.
  const bool so_pares_ligados =
      std::all_of(OP->rules.begin(), OP->rules.end(),
                  [](const auto& regra) { return !regra->relations.empty(); });
  auto proximo_ligado = [&](int32_t j) {
    if (pos_s1 >= n) return n;  // the rules have removed every anchor left
    const NoSENCST& s1 = VecR[static_cast<size_t>(pos_s1)];
    while (j < n && (marcada(j) || !vizinhos.ligados(s1, VecR[static_cast<size_t>(j)]))) {
      ++j;
    }
    return j;
  };
  while (pos_s1 < n) {
    vizinhos.esquecer();
    if (marcada(pos_s1)) {
      ++pos_s1;
      px = pos_s1 + 1;
      pos_s2 = px;
      continue;
    }
    while (pos_s2 < n) {
      if (so_pares_ligados) {
        pos_s2 = proximo_ligado(pos_s2);
        if (pos_s2 >= n) break;
      } else if (marcada(pos_s2)) {
        ++pos_s2;
        continue;
      }
      // Whether the pair is linked, once known; a rule that fires may move
      // either sentence, and the next rule sees the pair as it then stands.
      int32_t ligados = -1;
      for (const auto& regra : OP->rules) {
        if (pos_s2 >= n || pos_s1 >= n || px >= n) break;
        if (!regra->relations.empty()) {
          if (ligados < 0) {
            ligados = vizinhos.ligados(VecR[static_cast<size_t>(pos_s1)],
                                       VecR[static_cast<size_t>(pos_s2)]);
          }
          // Its first condition finds no link: the rule would fail untouched.
          if (ligados == 0) continue;
        }
        if (regra->ExecuteRule(VecR, pos_s1, pos_s2, px, flag) == 1) {
          ligados = -1;
          vizinhos.esquecer();
        }
      }
      ++pos_s2;
    }
    // Sentences moved up for this anchor lie between it and px; they are
    // never anchors themselves.
    if (flag == 1) {
      pos_s1 = px;
      flag = 0;
    } else {
      ++pos_s1;
    }
    px = pos_s1 + 1;
    pos_s2 = px;
  }
}
