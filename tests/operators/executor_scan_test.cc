// The scan passes unlinked pairs over without trying their rules; these cases
// check that it still sees each pair as it stands after a rule has moved the
// anchor, and that rules without conditions are tried on every pair.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "operators/executor.h"
#include "operators/operator.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

std::vector<NoSENCST> ranking(const std::string& letters) {
  std::vector<NoSENCST> r;
  for (size_t i = 0; i < letters.size(); ++i) {
    r.emplace_back(static_cast<int32_t>(i + 1), 1, 1, std::string(1, letters[i]));
  }
  return r;
}

// The letters in rank order, a marked entry in small letters.
std::string order(const std::vector<NoSENCST>& r) {
  std::string s;
  for (const NoSENCST& no : r) {
    if (!s.empty()) s += ' ';
    char c = no.sentenca.at(0);
    s += no.marcada ? static_cast<char>(std::tolower(static_cast<unsigned char>(c))) : c;
  }
  return s;
}

void undirected(NoSENCST& a, NoSENCST& b, const std::string& rel) {
  a.adicionar_aresta(3, b, rel);
  b.adicionar_aresta(3, a, rel);
}

std::shared_ptr<OperatorRule> rule(const Pairs& conditions,
                                   const std::vector<std::string>& comparisons,
                                   const Pairs& actions) {
  auto r = std::make_shared<OperatorRule>();
  for (const auto& [direction, relation] : conditions) {
    r->InsertRuleElement(1, direction);
    r->InsertRuleElement(2, relation);
  }
  for (const std::string& c : comparisons) r->InsertRuleElement(3, c);
  for (const auto& [action, target] : actions) {
    r->InsertRuleElement(4, action);
    r->InsertRuleElement(5, target);
  }
  return r;
}

std::string run(std::vector<NoSENCST>& r,
                std::vector<std::shared_ptr<OperatorRule>> rules) {
  Operator_CST op;
  op.name = "Teste";
  for (auto& x : rules) op.InsertRule(std::move(x));
  OperatorExecutor(&op, r);
  return order(r);
}

// A is removed as sentence 1, so B becomes the anchor in the middle of A's
// scan; B's Overlap with C must then move the scan past C, and C, never an
// anchor, keeps its Identity partner D.
TEST(OperatorScan, RulesAfterTheAnchorChangesSeeTheNewAnchorsLinks) {
  auto r = ranking("ABCD");
  undirected(r[0], r[1], "Identity");
  undirected(r[1], r[2], "Overlap");
  undirected(r[2], r[3], "Identity");
  EXPECT_EQ(run(r, {rule({{"None", "Identity"}}, {}, {{"SOME", "1"}}),
                    rule({{"None", "Overlap"}}, {}, {{"SOBE", "None"}})}),
            "a B C D");
}

// After a TROCA the pair is the same two sentences the other way round;
// the next rule's condition is tested from the new sentence 1.
TEST(OperatorScan, ARuleAfterATrocaTestsTheExchangedPair) {
  auto r = ranking("ABC");
  r[1].adicionar_aresta(2, r[0], "Elaboration");  // B -> A
  r[0].adicionar_aresta(1, r[1], "Elaboration");
  undirected(r[0], r[1], "Equivalence");
  // From B as sentence 1, A is the relation's target: Dir holds.
  EXPECT_EQ(run(r, {rule({{"None", "Equivalence"}}, {}, {{"TROCA", "None"}}),
                    rule({{"Dir", "Elaboration"}}, {}, {{"SOME", "2"}})}),
            "B a C");
}

// A rule with only a comparison holds for pairs with no link at all.
TEST(OperatorScan, ARuleWithoutConditionsIsTriedOnUnlinkedPairs) {
  auto longer_c = [] {
    auto r = ranking("ABC");
    r[2].sentenca = "C w w";
    return r;
  };
  auto r = longer_c();
  EXPECT_EQ(run(r, {rule({}, {"Menor"}, {{"SOME", "2"}})}), "A B c");
  r = longer_c();
  EXPECT_EQ(run(r, {rule({}, {"MaiorIgual"}, {{"SOME", "2"}})}), "A b C");
}

// The first rule finds A and B unlinked; the second, with no condition,
// removes B, so the third is tried on A and C, which are linked.
TEST(OperatorScan, ARuleAfterAnotherMovedSentenceTwoTestsTheNewPair) {
  auto r = ranking("ABC");
  undirected(r[0], r[2], "Identity");
  EXPECT_EQ(run(r, {rule({{"None", "Overlap"}}, {}, {{"SOBE", "None"}}),
                    rule({}, {"MaiorIgual"}, {{"SOME", "2"}}),
                    rule({{"None", "Identity"}}, {}, {{"SOME", "2"}})}),
            "A b c");
}

// Sentence 1 removed three times over: the anchor runs off the end in the
// middle of its scan, which then stops.
TEST(OperatorScan, AnAnchorRemovedPastTheEndEndsTheScan) {
  auto r = ranking("ABC");
  undirected(r[0], r[1], "Identity");
  EXPECT_EQ(run(r, {rule({{"None", "Identity"}}, {},
                         {{"SOME", "1"}, {"SOME", "1"}, {"SOME", "1"}})}),
            "a b c");
}

}  // namespace
