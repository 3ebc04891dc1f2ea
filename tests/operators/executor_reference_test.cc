// The executor passes unlinked pairs over without trying their rules. This
// test runs it against the plain scan, which tries every rule on every
// unmarked pair, over many random rankings, relations and rules: both must
// leave the same ranking with the same marks.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "operators/executor.h"
#include "operators/operator.h"

namespace {

// The scan in its plain form, rule by rule on every pair.
void plain_scan(const Operator_CST& op, std::vector<NoSENCST>& r) {
  const int32_t n = static_cast<int32_t>(r.size());
  // pos_s1 is the anchor and pos_s2 the entry tried against it; px is the place just below the
  // block already gathered under the anchor. Rules change all four values in place, flag included.
  int32_t pos_s1 = 0, px = 1, pos_s2 = 1, flag = 0;
  while (pos_s1 < n) {
    if (r[static_cast<size_t>(pos_s1)].marcada) {
      ++pos_s1;
      px = pos_s1 + 1;
      pos_s2 = px;
      continue;
    }
    while (pos_s2 < n) {
      if (r[static_cast<size_t>(pos_s2)].marcada) {
        ++pos_s2;
        continue;
      }
      for (const auto& rule : op.rules) {
        // Tested before each rule, not once per pair, because the rule before may have pushed a
        // position past the end.
        if (pos_s2 >= n || pos_s1 >= n || px >= n) break;
        rule->ExecuteRule(r, pos_s1, pos_s2, px, flag);
      }
      // Steps on from wherever the rules left pos_s2, even if one of them has already moved it.
      ++pos_s2;
    }
    // With flag set, the next anchor is px, so entries gathered into the block never become
    // anchors: anchor 0 with one entry moved up below it leaves px at 2, and place 1 is skipped.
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

const char* const kTypes[] = {"Overlap", "Identity", "Elaboration", "Follow-up",
                              "Indirect_Speech"};
const char* const kDirections[] = {"Esq", "Dir", "None"};
const char* const kComparisons[] = {"Menor", "Maior", "MenorIgual", "MaiorIgual"};
const char* const kActions[] = {"SOBE", "SOME", "TROCA"};
const char* const kTargets[] = {"1", "2", "None"};

template <size_t N>
const char* pick(std::mt19937& rng, const char* const (&words)[N]) {
  return words[rng() % N];
}

std::vector<NoSENCST> random_ranking(std::mt19937& rng) {
  const int n = 2 + static_cast<int>(rng() % 25);
  std::vector<NoSENCST> r;
  for (int i = 0; i < n; ++i) {
    // Text lengths are 1, 3, 5 or 7 letters.
    r.emplace_back(i + 1, 1, 1, std::string(1 + rng() % 4 * 2, 'w'));
    r.back().marcada = rng() % 10 == 0;
  }
  const int links = static_cast<int>(rng() % (2 * n));
  for (int k = 0; k < links; ++k) {
    // Both draws may hit the same entry, and a pair may be linked several times over.
    NoSENCST& a = r[rng() % r.size()];
    NoSENCST& b = r[rng() % r.size()];
    const char* type = pick(rng, kTypes);
    int flag = 1 + static_cast<int>(rng() % 3);
    a.adicionar_aresta(flag, b, type);
    // The partner stores the mirrored flag: 1 and 2 swap, while 3, undirected, stays 3.
    b.adicionar_aresta(flag == 3 ? 3 : 3 - flag, a, type);
  }
  return r;
}

Operator_CST random_operator(std::mt19937& rng) {
  Operator_CST op;
  const int rules = static_cast<int>(rng() % 4);
  for (int k = 0; k < rules; ++k) {
    auto rule = std::make_shared<OperatorRule>();
    // Zero conditions is a wanted outcome: such a rule can fire on unlinked pairs, which the
    // executor then must not pass over.
    for (int c = static_cast<int>(rng() % 3); c > 0; --c) {
      rule->InsertRuleElement(1, pick(rng, kDirections));
      rule->InsertRuleElement(2, pick(rng, kTypes));
    }
    if (rng() % 3 == 0) rule->InsertRuleElement(3, pick(rng, kComparisons));
    for (int a = 1 + static_cast<int>(rng() % 3); a > 0; --a) {
      rule->InsertRuleElement(4, pick(rng, kActions));
      rule->InsertRuleElement(5, pick(rng, kTargets));
    }
    op.InsertRule(rule);
  }
  return op;
}

// Sentences 2, 1, 3 with 1 marked give "2 1x 3 ".
std::string state(const std::vector<NoSENCST>& r) {
  std::string s;
  for (const NoSENCST& no : r) {
    s += std::to_string(no.nro_sentenca) + (no.marcada ? "x " : " ");
  }
  return s;
}

TEST(OperatorExecutor, LeavesWhatThePlainScanLeaves) {
  // The fixed seed makes a failing round repeatable.
  std::mt19937 rng(20261218);
  for (int round = 0; round < 5000; ++round) {
    std::vector<NoSENCST> ranking = random_ranking(rng);
    const Operator_CST op = random_operator(rng);
    std::vector<NoSENCST> expected = ranking;
    plain_scan(op, expected);
    OperatorExecutor(&op, ranking);
    ASSERT_EQ(state(ranking), state(expected)) << "round " << round;
  }
}

}  // namespace
