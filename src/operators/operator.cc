#include "operators/operator.h"

#include <utility>

#include "operators/executor.h"
#include "summary/length.h"

namespace {

// Whether a condition's direction word accepts the link that bre found
// between sentence 1 and sentence 2: 1 sentence 2 is its source, 2 its
// target, 3 an undirected link, 0 no link of the type.
bool direcao_aceita(const std::string& direcao, int32_t r) {
  if (direcao == "Esq") return r == 1;
  if (direcao == "Dir") return r == 2;
  if (direcao == "None") return r == 1 || r == 2 || r == 3;
  return false;
}

// "Menoreigual" and "Maioreigual" are the older spellings of the two
// inclusive words; the loader accepts them, so they mean the same here.
bool comparacao_vale(const std::string& palavra, int32_t w1, int32_t w2) {
  if (palavra == "MaiorIgual" || palavra == "Maioreigual") return w1 >= w2;
  if (palavra == "MenorIgual" || palavra == "Menoreigual") return w1 <= w2;
  if (palavra == "Maior") return w1 > w2;
  if (palavra == "Menor") return w1 < w2;
  return false;
}

bool dentro(int32_t pos, int32_t n) { return pos >= 0 && pos < n; }

}  // namespace

void OperatorRule::InsertRuleElement(int32_t TE, const std::string& E) {
  switch (TE) {
    case 1: directions.push_back(E); break;
    case 2: relations.push_back(E); break;
    case 3: comparisons.push_back(E); break;
    case 4: actions.push_back(E); break;
    case 5: targets.push_back(E); break;
    default: break;
  }
}

void Operator_CST::InsertRule(std::shared_ptr<OperatorRule> R) {
  rules.push_back(std::move(R));
}

int32_t OperatorRule::ExecuteRule(std::vector<NoSENCST>& VecR, int32_t& pos_s1,
                                  int32_t& pos_s2, int32_t& px,
                                  int32_t& flag) const {
  const int32_t n = static_cast<int32_t>(VecR.size());
  if (!dentro(pos_s1, n) || !dentro(pos_s2, n)) return 0;

  {
    const NoSENCST& s1 = VecR[static_cast<size_t>(pos_s1)];
    const NoSENCST& s2 = VecR[static_cast<size_t>(pos_s2)];
    for (size_t c = 0; c < relations.size(); ++c) {
      // A relation name without its direction word can never hold.
      if (c >= directions.size()) return 0;
      if (!direcao_aceita(directions[c], s1.bre(s2, relations[c]))) return 0;
    }
    const int32_t w1 = WordsinString(s1.sentenca);
    const int32_t w2 = WordsinString(s2.sentenca);
    for (const std::string& palavra : comparisons) {
      if (!comparacao_vale(palavra, w1, w2)) return 0;
    }
  }

  // After a TROCA the two sentences have changed places, so "1" and "2"
  // swap positions to keep naming the sentences the rule matched.
  bool trocados = false;
  for (size_t a = 0; a < actions.size(); ++a) {
    const std::string& acao = actions[a];
    if (acao == "SOBE") {
      if (!dentro(pos_s2, n) || !dentro(px, n)) continue;
      deslocar(VecR, pos_s1, pos_s2, px);
      flag = 1;
    } else if (acao == "TROCA") {
      if (!dentro(pos_s1, n) || !dentro(pos_s2, n)) continue;
      if (pos_s1 != pos_s2) {
        std::swap(VecR[static_cast<size_t>(pos_s1)],
                  VecR[static_cast<size_t>(pos_s2)]);
      }
      trocados = true;
    } else if (acao == "SOME") {
      if (a >= targets.size()) continue;
      const std::string& alvo = targets[a];
      const bool primeira = trocados ? alvo == "2" : alvo == "1";
      const bool segunda = trocados ? alvo == "1" : alvo == "2";
      if (segunda && dentro(pos_s2, n)) {
        VecR[static_cast<size_t>(pos_s2)].marcada = true;
        if (px == pos_s2) {
          ++px;
          flag = 1;
        }
        ++pos_s2;
      } else if (primeira && dentro(pos_s1, n)) {
        VecR[static_cast<size_t>(pos_s1)].marcada = true;
        ++pos_s1;
        ++px;
        flag = 1;
      }
    }
  }
  return 1;
}
