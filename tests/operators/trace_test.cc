// The pairs an operator never put to every rule: each reason on the
// smallest ranking that shows it, and the account the same whether the
// scan goes over linked pairs or, as the reference does, over every pair.
#include "operators/trace.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "operators/letters.h"
#include "support/reference_scan.h"

namespace {

using namespace tessela;

std::shared_ptr<OperatorRule> rule(const std::string& direction, const std::string& relation,
                                   const std::string& action, const std::string& target) {
  auto r = std::make_shared<OperatorRule>();
  r->InsertRuleElement(kDirections, direction);
  r->InsertRuleElement(kRelations, relation);
  r->InsertRuleElement(kActions, action);
  r->InsertRuleElement(kTargets, target);
  return r;
}

const char* reason_name(NotTried reason) {
  switch (reason) {
    case NotTried::kSteppedOver: return "stepped over";
    case NotTried::kRemoved: return "removed";
    case NotTried::kAnchorTookOver: return "anchor took over";
    case NotTried::kAnchorExchanged: return "anchor exchanged";
    case NotTried::kMovedUp: return "moved up";
    case NotTried::kPassedOver: return "passed over";
    case NotTried::kOther: return "other";
  }
  return "";
}

struct Case {
  const char* what;
  std::string letters;                          // the ranking, one sentence a letter
  std::vector<std::vector<std::string>> links;  // from, to, type
  std::vector<std::shared_ptr<OperatorRule>> rules;
  std::string ranking;  // what the operator leaves
  size_t pairs;         // the pairs that count
  std::string untried;  // "BC removed; ..."
};

// "Remove the source whichever way round": the partner when it is the
// source (Esq), the anchor when it is (Dir).
const std::vector<std::shared_ptr<OperatorRule>> kRemoveSource = {
    rule("Esq", "Attribution", "SOME", "2"), rule("Dir", "Attribution", "SOME", "1")};

const Case kCases[] = {
    {"the partner after a removed one is tried by the later rules only",
     "ABC",
     {{"B", "A", "Attribution"}, {"C", "A", "Attribution"}},
     kRemoveSource,
     "A b C",
     2,
     "AC stepped over"},
    {"a pair of a removed sentence is never reached",
     "ABC",
     {{"B", "A", "Attribution"}, {"C", "B", "Attribution"}},
     kRemoveSource,
     "A b C",
     2,
     "BC removed"},
    {"the sentence below a removed anchor takes over past the ones between",
     "ABCD",
     {{"A", "D", "Attribution"}, {"B", "C", "Attribution"}},
     kRemoveSource,
     "a B C D",
     2,
     "BC anchor took over"},
    {"a sentence moved up is never an anchor",
     "ABCD",
     {{"A", "C", "Elaboration"}, {"C", "D", "Elaboration"}},
     {rule("None", "Elaboration", "SOBE", "None")},
     "A C B D",
     2,
     "CD moved up"},
    {"every pair tried",
     "ABC",
     {{"A", "C", "Elaboration"}},
     {rule("None", "Elaboration", "SOBE", "None")},
     "A C B",
     1,
     ""},
};

TEST(PairsNeverTried, EachReasonOnTheSmallestRankingThatShowsIt) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    GrafoCST g(1, 1);
    for (size_t k = 0; k < c.letters.size(); ++k) {
      g.adicionar_no(static_cast<int32_t>(k + 1), 1, std::string(1, c.letters[k]));
    }
    for (const auto& l : c.links) {
      g.adicionar_aresta(letters::node_of(g, l[0][0]), letters::node_of(g, l[1][0]), l[2]);
    }
    std::vector<NodeId> order;
    for (char letter : c.letters) order.push_back(letters::node_of(g, letter));
    Ranking r(order, g.node_count());
    Operator_CST op;
    for (const auto& k : c.rules) op.InsertRule(k);
    const Ranking before = r;
    std::vector<Firing> firings;
    ScanTrace trace;
    OperatorExecutor(&op, g, r, &firings, &trace);
    EXPECT_EQ(letters::in_rank_order(g, r), c.ranking);
    const PairAccount account = pairs_never_tried(op, g, before, r, firings, trace);
    EXPECT_EQ(account.pairs, c.pairs);
    std::string untried;
    for (const UntriedPair& p : account.untried) {
      if (!untried.empty()) untried += "; ";
      untried += std::string(1, g.node(p.higher).sentenca[0]) + g.node(p.lower).sentenca[0] + " " +
                 reason_name(p.reason);
    }
    EXPECT_EQ(untried, c.untried);
  }
}

TEST(PairsNeverTried, CountThePairsARuleCouldHoldForOrEveryLinkedOneWithoutACondition) {
  GrafoCST g(1, 1);
  for (char letter : std::string("ABCD")) {
    g.adicionar_no(letter - 'A' + 1, 1, std::string(1, letter));
  }
  g.adicionar_aresta(0, 1, "Elaboration");
  g.adicionar_aresta(0, 2, "Overlap");
  g.adicionar_aresta(1, 2, "Contradiction");  // named by no rule
  Ranking r({0, 1, 2, 3}, g.node_count());
  r.mark(3);  // removed before: none of its pairs counts
  Operator_CST op;
  op.InsertRule(rule("Dir", "Elaboration", "SOBE", "None"));
  op.InsertRule(rule("None", "Overlap", "TROCA", "None"));
  op.InsertRule(rule("None", "Modality", "TROCA", "None"));  // not in the cluster
  PairAccount account = pairs_never_tried(op, g, r, r, {}, {});
  EXPECT_EQ(account.pairs, 2u);
  EXPECT_FALSE(account.every_pair);
  EXPECT_EQ(account.relations, (std::vector<std::string>{"Elaboration", "Overlap"}));
  EXPECT_EQ(account.untried.size(), 2u);  // nothing ran: neither was tried

  // A rule of two conditions counts the pairs linked by both.
  Operator_CST both;
  auto two = rule("None", "Elaboration", "SOBE", "None");
  two->InsertRuleElement(kDirections, "None");
  two->InsertRuleElement(kRelations, "Contradiction");
  both.InsertRule(two);
  g.adicionar_aresta(0, 1, "Contradiction");
  account = pairs_never_tried(both, g, r, r, {}, {});
  EXPECT_EQ(account.pairs, 1u);  // A and B; not B and C, linked by Contradiction alone
  EXPECT_EQ(account.relations, (std::vector<std::string>{"Elaboration and Contradiction"}));

  auto no_condition = std::make_shared<OperatorRule>();
  no_condition->InsertRuleElement(kActions, "SOBE");
  no_condition->InsertRuleElement(kTargets, "None");
  op.InsertRule(no_condition);
  account = pairs_never_tried(op, g, r, r, {}, {});
  EXPECT_TRUE(account.every_pair);
  EXPECT_EQ(account.pairs, 3u);  // every linked pair
}

// A random cluster and operator, as the executor's own differential test
// draws them, smaller.
void random_scene(std::mt19937& rng, GrafoCST& g, Ranking& r, Operator_CST& op) {
  static const char* const kTypes[] = {"Overlap", "Identity", "Elaboration", "Follow-up"};
  static const char* const kDirectionWords3[] = {"Esq", "Dir", "None"};
  static const char* const kActionWords3[] = {"SOME", "SOBE", "TROCA"};
  static const char* const kTargetWords3[] = {"1", "2", "None"};
  const int n = 2 + static_cast<int>(rng() % 40);
  std::vector<NodeId> order;
  for (int i = 0; i < n; ++i) {
    order.push_back(g.adicionar_no(i + 1, 1, std::string(1 + rng() % 5, 'w')));
  }
  std::shuffle(order.begin(), order.end(), rng);
  // One draw after the other: the order of a call's arguments is the
  // compiler's to choose.
  for (int k = static_cast<int>(rng() % (3 * n)); k > 0; --k) {
    const auto from = static_cast<NodeId>(rng() % n);
    const auto to = static_cast<NodeId>(rng() % n);
    g.adicionar_aresta(from, to, kTypes[rng() % 4]);
  }
  r = Ranking(order, g.node_count());
  for (size_t pos = 0; pos < r.size(); ++pos) {
    if (rng() % 10 == 0) r.mark(pos);
  }
  const bool linked_only = rng() % 4 != 0;
  for (int k = 1 + static_cast<int>(rng() % 3); k > 0; --k) {
    auto one = std::make_shared<OperatorRule>();
    for (int c = static_cast<int>(rng() % 2) + (linked_only ? 1 : 0); c > 0; --c) {
      one->InsertRuleElement(kDirections, kDirectionWords3[rng() % 3]);
      one->InsertRuleElement(kRelations, kTypes[rng() % 4]);
    }
    for (int a = 1 + static_cast<int>(rng() % 2); a > 0; --a) {
      one->InsertRuleElement(kActions, kActionWords3[rng() % 3]);
      one->InsertRuleElement(kTargets, kTargetWords3[rng() % 3]);
    }
    op.InsertRule(one);
  }
}

std::string described(const GrafoCST& g, const PairAccount& a) {
  std::string s = std::to_string(a.pairs) + ":";
  for (const UntriedPair& p : a.untried) {
    s += " " + std::to_string(p.higher) + "-" + std::to_string(p.lower) + " " +
         reason_name(p.reason);
  }
  (void)g;
  return s;
}

// The scan over linked pairs and the plain scan over every pair reach the
// linked pairs alike; every pair not tried has a reason of its own.
TEST(PairsNeverTried, TheSameForBothScansAndNeverWithoutAReason) {
  std::mt19937 rng(2311);
  size_t by_reason[7] = {};
  for (int round = 0; round < 2000; ++round) {
    GrafoCST g(1, 1);
    Ranking r;
    Operator_CST op;
    random_scene(rng, g, r, op);
    Ranking linked = r, plain = r;
    std::vector<Firing> linked_firings, plain_firings;
    ScanTrace linked_trace, plain_trace;
    OperatorExecutor(&op, g, linked, &linked_firings, &linked_trace);
    reference::plain_scan(op, g, plain, &plain_firings, &plain_trace);
    const PairAccount a = pairs_never_tried(op, g, r, linked, linked_firings, linked_trace);
    const PairAccount b = pairs_never_tried(op, g, r, plain, plain_firings, plain_trace);
    ASSERT_EQ(described(g, a), described(g, b)) << "round " << round;
    for (const UntriedPair& p : a.untried) {
      ASSERT_NE(p.reason, NotTried::kOther) << "round " << round << ": " << described(g, a);
    }
    for (const UntriedPair& p : a.untried) ++by_reason[static_cast<int>(p.reason)];
  }
  // The scenes reach every reason.
  for (int reason = 0; reason < 6; ++reason) {
    EXPECT_GT(by_reason[reason], 0u) << reason_name(static_cast<NotTried>(reason));
  }
}

}  // namespace
