#include "operators/executor.h"

#include <algorithm>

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
    std::rotate(R.begin() + px, R.begin() + w, R.begin() + w + 1);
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
  while (pos_s1 < n) {
    if (marcada(pos_s1)) {
      ++pos_s1;
      px = pos_s1 + 1;
      pos_s2 = px;
      continue;
    }
    while (pos_s2 < n) {
      if (marcada(pos_s2)) {
        ++pos_s2;
        continue;
      }
      for (const auto& regra : OP->rules) {
        if (pos_s2 >= n || pos_s1 >= n || px >= n) break;
        regra->ExecuteRule(VecR, pos_s1, pos_s2, px, flag);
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
