#include "operators/executor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "operators/letters.h"
#include "operators/operator.h"
#include "operators/vocabulary.h"
#include "support/reference_scan.h"

namespace {

using namespace tessela;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// A cluster of one-letter sentences "A", "B", ... of document 1, ranked in
// that order; a sentence of n words is the letter and n - 1 times "w".
class Scene {
 public:
  explicit Scene(const std::string& letters) {
    std::vector<NodeId> order;
    for (size_t i = 0; i < letters.size(); ++i) {
      order.push_back(g.adicionar_no(static_cast<int32_t>(i + 1), 1, std::string(1, letters[i])));
    }
    r = Ranking(order, g.node_count());
  }
  Scene(const std::string& letters, const std::vector<int>& words) {
    std::vector<NodeId> order;
    for (size_t i = 0; i < letters.size(); ++i) {
      std::string text(1, letters[i]);
      for (int w = 1; w < words[i]; ++w) text += " w";
      order.push_back(g.adicionar_no(static_cast<int32_t>(i + 1), 1, text));
    }
    r = Ranking(order, g.node_count());
  }

  NodeId at(char letter) const { return letters::node_of(g, letter); }
  // from -> to (stored undirected when the type is one of the four).
  void link(char from, char to, const std::string& type) {
    g.adicionar_aresta(at(from), at(to), type);
  }
  std::string order() const { return letters::in_rank_order(g, r); }

  GrafoCST g{1, 5};
  Ranking r;
};

std::shared_ptr<OperatorRule> rule(const Pairs& conditions,
                                   const std::vector<std::string>& comparisons,
                                   const Pairs& actions) {
  auto r = std::make_shared<OperatorRule>();
  for (const auto& [direction, relation] : conditions) {
    r->InsertRuleElement(kDirections, direction);
    r->InsertRuleElement(kRelations, relation);
  }
  for (const std::string& c : comparisons) r->InsertRuleElement(kComparisons, c);
  for (const auto& [action, target] : actions) {
    r->InsertRuleElement(kActions, action);
    r->InsertRuleElement(kTargets, target);
  }
  return r;
}

Operator_CST operator_of(std::vector<std::shared_ptr<OperatorRule>> rules) {
  Operator_CST op;
  op.name = "Teste";
  for (auto& r : rules) op.InsertRule(std::move(r));
  return op;
}

std::string run(Scene& s, std::vector<std::shared_ptr<OperatorRule>> rules) {
  Operator_CST op = operator_of(std::move(rules));
  OperatorExecutor(&op, s.g, s.r);
  return s.order();
}

TEST(OperatorRule, InsertRuleElementFillsTheListChosenByTE) {
  OperatorRule r;
  for (int32_t te = 0; te <= 6; ++te) r.InsertRuleElement(te, "w" + std::to_string(te));
  EXPECT_EQ(r.directions, std::vector<std::string>{"w1"});
  EXPECT_EQ(r.relations, std::vector<std::string>{"w2"});
  EXPECT_EQ(r.comparisons, std::vector<std::string>{"w3"});
  EXPECT_EQ(r.actions, std::vector<std::string>{"w4"});
  EXPECT_EQ(r.targets, std::vector<std::string>{"w5"});
}

TEST(OperatorExecutor, WorkedExample) {
  Scene s("ABCDE");
  s.link('A', 'D', "Elaboration");
  s.link('E', 'B', "Elaboration");
  EXPECT_EQ(run(s, {rule({{"None", "Elaboration"}}, {}, {{"SOBE", "None"}})}), "A D B E C");
}

struct Positions {
  int32_t pos_s1, pos_s2, px, flag;
  bool operator==(const Positions&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Positions& p) {
  return out << "{s1 " << p.pos_s1 << ", s2 " << p.pos_s2 << ", px " << p.px << ", flag " << p.flag
             << "}";
}

int32_t execute(const OperatorRule& rule, Scene& s, Positions& p) {
  return rule.ExecuteRule(s.g, s.r, p.pos_s1, p.pos_s2, p.px, p.flag);
}

TEST(OperatorRule, EachActionMovesEntriesAndPositionsAsFollows) {
  struct Case {
    const char* what;
    Positions before;
    Pairs actions;
    std::string order;
    Positions after;
  };
  const Case cases[] = {
      {"SOBE below the anchor", {0, 3, 1, 0}, {{"SOBE", "None"}}, "A D B C E", {0, 2, 2, 1}},
      {"SOBE already in place", {0, 1, 1, 0}, {{"SOBE", "None"}}, "A B C D E", {0, 2, 2, 1}},
      {"SOBE ignores its target", {0, 3, 1, 0}, {{"SOBE", "1"}}, "A D B C E", {0, 2, 2, 1}},
      {"SOME 2 at px grows the block", {0, 1, 1, 0}, {{"SOME", "2"}}, "A b C D E", {0, 2, 2, 1}},
      {"SOME 2 below px", {0, 3, 1, 0}, {{"SOME", "2"}}, "A B C d E", {0, 4, 1, 0}},
      {"SOME 1 moves the anchor down", {0, 3, 1, 0}, {{"SOME", "1"}}, "a B C D E", {1, 3, 2, 1}},
      {"SOME None", {0, 3, 1, 0}, {{"SOME", "None"}}, "A B C D E", {0, 3, 1, 0}},
      {"TROCA", {0, 3, 1, 0}, {{"TROCA", "2"}}, "D B C A E", {0, 3, 1, 0}},
      {"TROCA then SOME 2 marks what was sentence 2",
       {0, 3, 1, 0},
       {{"TROCA", "None"}, {"SOME", "2"}},
       "d B C A E",
       {1, 3, 2, 1}},
      {"TROCA then SOME 1 marks what was sentence 1",
       {0, 3, 1, 0},
       {{"TROCA", "None"}, {"SOME", "1"}},
       "D B C a E",
       {0, 4, 1, 0}},
      {"two TROCAs still exchange the targets",
       {0, 3, 1, 0},
       {{"TROCA", "None"}, {"TROCA", "None"}, {"SOME", "1"}},
       "A B C d E",
       {0, 4, 1, 0}},
      // The worked example of docs/operators.md: a later action acts on the
      // places the earlier ones left.
      {"SOBE then TROCA exchanges sentence 1 with the entry below the moved one",
       {0, 3, 1, 0},
       {{"SOBE", "None"}, {"TROCA", "None"}},
       "B D A C E",
       {0, 2, 2, 1}},
      {"TROCA then SOBE moves sentence 1 up below sentence 2",
       {0, 3, 1, 0},
       {{"TROCA", "None"}, {"SOBE", "None"}},
       "D A B C E",
       {0, 2, 2, 1}},
      {"SOBE then SOME 2 removes the entry below the moved one",
       {0, 3, 1, 0},
       {{"SOBE", "None"}, {"SOME", "2"}},
       "A D b C E",
       {0, 3, 3, 1}},
      {"SOME 2 then TROCA exchanges sentence 1 with the entry below the removed one",
       {0, 3, 1, 0},
       {{"SOME", "2"}, {"TROCA", "None"}},
       "E B C d A",
       {0, 4, 1, 0}},
      {"SOME 1 twice removes the entry below sentence 1 too",
       {0, 3, 1, 0},
       {{"SOME", "1"}, {"SOME", "1"}},
       "a b C D E",
       {2, 3, 3, 1}},
      {"an unknown action word", {0, 3, 1, 0}, {{"PULA", "2"}}, "A B C D E", {0, 3, 1, 0}},
      {"actions past the end do nothing",
       {0, 4, 1, 0},
       {{"SOME", "2"}, {"SOBE", "None"}, {"TROCA", "None"}, {"SOME", "2"}},
       "A B C D e",
       {0, 5, 1, 0}},
      {"SOBE after the anchor was removed moves nothing",
       {0, 1, 1, 0},
       {{"SOME", "1"}, {"SOBE", "None"}},
       "a B C D E",
       {1, 2, 2, 1}},
      {"no actions", {0, 3, 1, 0}, {}, "A B C D E", {0, 3, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene s("ABCDE");
    Positions p = c.before;
    EXPECT_EQ(execute(*rule({}, {}, c.actions), s, p), 1);
    EXPECT_EQ(s.order(), c.order);
    EXPECT_EQ(p, c.after);
  }
}

TEST(OperatorRule, SomeWithoutTargetWordDoesNothing) {
  Scene s("AB");
  OperatorRule r;
  r.InsertRuleElement(kActions, "SOBE");
  r.InsertRuleElement(kActions, "SOME");
  r.InsertRuleElement(kTargets, "None");
  Positions p{0, 1, 1, 0};
  EXPECT_EQ(execute(r, s, p), 1);
  EXPECT_EQ(s.order(), "A B");
  EXPECT_EQ(p, (Positions{0, 2, 2, 1}));
}

TEST(OperatorRule, ConditionHoldsByDirectionOfTheLinkFound) {
  enum class Kind { kNone, kIncoming, kOutgoing, kUndirected, kBothWays, kOtherTypeTwice };
  struct Case {
    Kind link;
    const char* stored;  // the type as the graph holds it
    const char* direction;
    const char* relation;
    int32_t fired;
  };
  const Case cases[] = {
      {Kind::kIncoming, "Elaboration", "Esq", "Elaboration", 1},
      {Kind::kIncoming, "Elaboration", "Dir", "Elaboration", 0},
      {Kind::kIncoming, "Elaboration", "None", "Elaboration", 1},
      {Kind::kOutgoing, "Elaboration", "Esq", "Elaboration", 0},
      {Kind::kOutgoing, "Elaboration", "Dir", "Elaboration", 1},
      {Kind::kOutgoing, "Elaboration", "None", "Elaboration", 1},
      {Kind::kUndirected, "Overlap", "Esq", "Overlap", 0},
      {Kind::kUndirected, "Overlap", "Dir", "Overlap", 0},
      {Kind::kUndirected, "Overlap", "None", "Overlap", 1},
      {Kind::kBothWays, "Follow-up", "Esq", "Follow-up", 1},
      {Kind::kBothWays, "Follow-up", "Dir", "Follow-up", 0},
      {Kind::kOtherTypeTwice, "Overlap", "None", "Elaboration", 0},
      {Kind::kNone, "", "None", "Elaboration", 0},
      {Kind::kIncoming, "Elaboration", "none", "Elaboration", 0},
      {Kind::kIncoming, "Indirect-speech", "None", "Indirect_Speech", 0},
      {Kind::kIncoming, "Indirect_Speech", "None", "Indirect_Speech", 1},
      {Kind::kIncoming, "Indirect-speech", "None", "Indirect-speech", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stored) + " " + c.direction + " " + c.relation + " kind " +
                 std::to_string(static_cast<int>(c.link)));
    Scene s("AB");
    switch (c.link) {
      case Kind::kNone: break;
      case Kind::kIncoming: s.link('B', 'A', c.stored); break;
      case Kind::kOutgoing: s.link('A', 'B', c.stored); break;
      case Kind::kUndirected: s.link('A', 'B', c.stored); break;
      case Kind::kBothWays:
        s.link('A', 'B', c.stored);
        s.link('B', 'A', c.stored);
        break;
      case Kind::kOtherTypeTwice:
        s.link('A', 'B', c.stored);
        s.link('B', 'A', c.stored);
        break;
    }
    Positions p{0, 1, 1, 0};
    EXPECT_EQ(execute(*rule({{c.direction, c.relation}}, {}, {{"TROCA", "None"}}), s, p), c.fired);
    EXPECT_EQ(s.order(), c.fired ? "B A" : "A B");
  }
}

TEST(OperatorRule, EveryConditionMustHoldAndEachNeedsItsDirectionWord) {
  Scene s("AB");
  s.link('B', 'A', "Elaboration");
  s.link('A', 'B', "Overlap");
  Positions p{0, 1, 1, 0};
  EXPECT_EQ(execute(*rule({{"Esq", "Elaboration"}, {"None", "Overlap"}}, {}, {}), s, p), 1);
  EXPECT_EQ(execute(*rule({{"Esq", "Elaboration"}, {"Dir", "Overlap"}}, {}, {}), s, p), 0);
  OperatorRule without_direction;
  without_direction.InsertRuleElement(kDirections, "None");
  without_direction.InsertRuleElement(kRelations, "Elaboration");
  without_direction.InsertRuleElement(kRelations, "Overlap");
  EXPECT_EQ(execute(without_direction, s, p), 0);
}

TEST(OperatorRule, ComparisonsWeighTheWordsOfSentenceOneAgainstTwo) {
  struct Case {
    int w1, w2;
    std::vector<std::string> comparisons;
    int32_t fired;
  };
  const Case cases[] = {
      {3, 3, {"MaiorIgual"}, 1},
      {3, 3, {"MenorIgual"}, 1},
      {3, 3, {"Maior"}, 0},
      {3, 3, {"Menor"}, 0},
      {3, 3, {"Maioreigual"}, 1},
      {3, 3, {"Menoreigual"}, 1},
      {2, 5, {"Menor"}, 1},
      {2, 5, {"Maior"}, 0},
      {2, 5, {"MaiorIgual"}, 0},
      {5, 2, {"Maior"}, 1},
      {5, 2, {"Menoreigual"}, 0},
      {3, 3, {"Igual"}, 0},
      {5, 2, {"Maior", "MaiorIgual"}, 1},
      {5, 2, {"Maior", "Menor"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w1) + " vs " + std::to_string(c.w2) + " " +
                 c.comparisons.front());
    Scene s("AB", {c.w1, c.w2});
    Positions p{0, 1, 1, 0};
    EXPECT_EQ(execute(*rule({}, c.comparisons, {}), s, p), c.fired);
  }
}

TEST(OperatorExecutor, NothingHappensWithoutEntriesPairsOrRules) {
  Operator_CST swaps = operator_of({rule({}, {}, {{"TROCA", "None"}})});
  Scene empty("");
  OperatorExecutor(&swaps, empty.g, empty.r);
  EXPECT_TRUE(empty.r.empty());
  Scene one("A");
  OperatorExecutor(&swaps, one.g, one.r);
  EXPECT_EQ(one.order(), "A");
  Scene s("ABC");
  EXPECT_EQ(run(s, {}), "A B C");
}

TEST(OperatorExecutor, RuleWithoutTestsActsOnEveryPairTheScanReaches) {
  // Pairs (0,1), (0,2), (1,2) in turn, each exchanged.
  Scene s("ABC");
  EXPECT_EQ(run(s, {rule({}, {}, {{"TROCA", "None"}})}), "C B A");
}

TEST(OperatorExecutor, AfterSobeInPlaceTheLaterRulesSeeTheNextEntry) {
  Scene s("ABC");
  s.link('A', 'B', "Elaboration");
  s.link('A', 'C', "Overlap");
  EXPECT_EQ(run(s, {rule({{"None", "Elaboration"}}, {}, {{"SOBE", "None"}}),
                    rule({{"None", "Overlap"}}, {}, {{"SOME", "2"}})}),
            "A B c");
}

TEST(OperatorExecutor, RemovingTheAnchorHandsTheScanToTheEntryBelow) {
  Scene s("ABCD");
  s.link('A', 'B', "Identity");
  s.link('B', 'D', "Follow-up");
  // B became the anchor and D, its follow-up, moved up below it.
  EXPECT_EQ(run(s, {rule({{"None", "Identity"}}, {}, {{"SOME", "1"}}),
                    rule({{"None", "Follow-up"}}, {}, {{"SOBE", "None"}})}),
            "a B D C");
}

TEST(OperatorExecutor, MarkedEntriesAreSkippedByLaterOperators) {
  Scene s("ABC");
  s.link('A', 'B', "Identity");
  EXPECT_EQ(run(s, {rule({{"None", "Identity"}}, {}, {{"SOME", "2"}})}), "A b C");
  // Only the pair (A, C) is left to exchange.
  EXPECT_EQ(run(s, {rule({}, {}, {{"TROCA", "None"}})}), "C b A");
}

TEST(OperatorExecutor, TheLogTellsEachFiringWithItsPositions) {
  Scene s("ABCD");
  s.link('A', 'C', "Elaboration");
  s.link('A', 'D', "Identity");
  Operator_CST op = operator_of({rule({{"None", "Elaboration"}}, {}, {{"SOBE", "None"}}),
                                 rule({{"None", "Identity"}}, {}, {{"SOME", "2"}})});
  std::vector<Firing> log;
  OperatorExecutor(&op, s.g, s.r, &log);
  EXPECT_EQ(s.order(), "A C B d");
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].rule, 0u);
  EXPECT_EQ(log[0].anchor, s.at('A'));
  EXPECT_EQ(log[0].partner, s.at('C'));
  EXPECT_EQ((Positions{log[0].s1_before, log[0].s2_before, log[0].px_before, 0}),
            (Positions{0, 2, 1, 0}));
  EXPECT_EQ((Positions{log[0].s1_after, log[0].s2_after, log[0].px_after, 0}),
            (Positions{0, 2, 2, 0}));
  EXPECT_EQ(log[0].actions, std::vector<std::string>{"SOBE"});
  EXPECT_EQ(log[1].rule, 1u);
  EXPECT_EQ(log[1].partner, s.at('D'));
  EXPECT_EQ(log[1].actions, std::vector<std::string>{"SOME 2"});
  EXPECT_EQ(log[1].marked, std::vector<NodeId>{s.at('D')});
}

TEST(Deslocar, MovesTheEntryAtWUpToPx) {
  struct Case {
    int32_t px, w;
    std::string order;
    int32_t px_after, w_after;
  };
  const Case cases[] = {
      {1, 3, "A D B C E", 2, 2},                             // entries px..w-1 move one down
      {1, 2, "A C B D E", 2, 2},                             // w = px + 1 exchanges the two
      {1, 1, "A B C D E", 2, 2},                             // w = px moves nothing, both advance
      {0, 4, "E A B C D", 1, 1}, {3, 1, "A B C D E", 3, 3},  // px > w: nothing moves, w catches up
      {1, 5, "A B C D E", 1, 5},                             // w past the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("px " + std::to_string(c.px) + " w " + std::to_string(c.w));
    Scene s("ABCDE");
    s.r.mark(3);  // a mark travels with its entry
    int32_t z = 7;
    int32_t w = c.w;
    int32_t px = c.px;
    deslocar(s.r, z, w, px);
    std::string expected = c.order;
    expected[expected.find('D')] = 'd';
    EXPECT_EQ(s.order(), expected);
    EXPECT_EQ(px, c.px_after);
    EXPECT_EQ(w, c.w_after);
    EXPECT_EQ(z, 7);
  }
}

// The scan passes unlinked pairs over without trying their rules; these
// cases check that it still sees each pair as it stands after a rule has
// moved the anchor, and that rules without conditions are tried on every
// pair.

// A is removed as sentence 1, so B becomes the anchor in the middle of A's
// scan; B's Overlap with C must then move the scan past C, and C, never an
// anchor, keeps its Identity partner D.
TEST(OperatorScan, RulesAfterTheAnchorChangesSeeTheNewAnchorsLinks) {
  Scene s("ABCD");
  s.link('A', 'B', "Identity");
  s.link('B', 'C', "Overlap");
  s.link('C', 'D', "Identity");
  EXPECT_EQ(run(s, {rule({{"None", "Identity"}}, {}, {{"SOME", "1"}}),
                    rule({{"None", "Overlap"}}, {}, {{"SOBE", "None"}})}),
            "a B C D");
}

// After a TROCA the pair is the same two sentences the other way round;
// the next rule's condition is tested from the new sentence 1.
TEST(OperatorScan, ARuleAfterATrocaTestsTheExchangedPair) {
  Scene s("ABC");
  s.link('B', 'A', "Elaboration");
  s.link('A', 'B', "Equivalence");
  // From B as sentence 1, A is the relation's target: Dir holds.
  EXPECT_EQ(run(s, {rule({{"None", "Equivalence"}}, {}, {{"TROCA", "None"}}),
                    rule({{"Dir", "Elaboration"}}, {}, {{"SOME", "2"}})}),
            "B a C");
}

// A rule with only a comparison holds for pairs with no link at all.
TEST(OperatorScan, ARuleWithoutConditionsIsTriedOnUnlinkedPairs) {
  Scene shorter("ABC", {1, 1, 3});
  EXPECT_EQ(run(shorter, {rule({}, {"Menor"}, {{"SOME", "2"}})}), "A B c");
  Scene longer("ABC", {1, 1, 3});
  EXPECT_EQ(run(longer, {rule({}, {"MaiorIgual"}, {{"SOME", "2"}})}), "A b C");
}

// The first rule finds A and B unlinked; the second, with no condition,
// removes B, so the third is tried on A and C, which are linked.
TEST(OperatorScan, ARuleAfterAnotherMovedSentenceTwoTestsTheNewPair) {
  Scene s("ABC");
  s.link('A', 'C', "Identity");
  EXPECT_EQ(run(s, {rule({{"None", "Overlap"}}, {}, {{"SOBE", "None"}}),
                    rule({}, {"MaiorIgual"}, {{"SOME", "2"}}),
                    rule({{"None", "Identity"}}, {}, {{"SOME", "2"}})}),
            "A b c");
}

// Sentence 1 removed three times over: the anchor runs off the end in the
// middle of its scan, which then stops.
TEST(OperatorScan, AnAnchorRemovedPastTheEndEndsTheScan) {
  Scene s("ABC");
  s.link('A', 'B', "Identity");
  EXPECT_EQ(
      run(s, {rule({{"None", "Identity"}}, {}, {{"SOME", "1"}, {"SOME", "1"}, {"SOME", "1"}})}),
      "a b c");
}

// A sentence linked to every other (a hub) as the anchor, with moves that
// shift long blocks: the scan over linked pairs keeps track of where each
// partner went.
TEST(OperatorScan, AHubAnchorWithEveryKindOfMove) {
  Scene s("HABCDEFGIJ");
  const std::string others = "ABCDEFGIJ";
  for (size_t i = 0; i < others.size(); ++i) {
    const char* types[] = {"Elaboration", "Overlap", "Follow-up"};
    s.link('H', others[i], types[i % 3]);
  }
  // Each Overlap partner is removed, and the follow-up below it, which only
  // the second rule then sees, moves up past everything between.
  EXPECT_EQ(run(s, {rule({{"None", "Overlap"}}, {}, {{"SOME", "2"}}),
                    rule({{"Dir", "Follow-up"}}, {}, {{"SOBE", "None"}})}),
            "H C F J A b D e G i");
}

// The executor passes unlinked pairs over without trying their rules. The
// test below runs it against the plain scan written out here, which tries
// every rule on every unmarked pair, over many random rankings, relations
// and operators, chained as a run chains them: both must leave the same
// ranking with the same marks after every operator.

void plain_scan(const Operator_CST& op, const GrafoCST& g, Ranking& r) {
  const int32_t n = static_cast<int32_t>(r.size());
  int32_t pos_s1 = 0, px = 1, pos_s2 = 1, flag = 0;
  while (pos_s1 < n) {
    if (r.marcada(static_cast<size_t>(pos_s1))) {
      ++pos_s1;
      px = pos_s1 + 1;
      pos_s2 = px;
      continue;
    }
    while (pos_s2 < n) {
      if (r.marcada(static_cast<size_t>(pos_s2))) {
        ++pos_s2;
        continue;
      }
      for (const auto& rule : op.rules) {
        if (pos_s2 >= n || pos_s1 >= n || px >= n) break;
        rule->ExecuteRule(g, r, pos_s1, pos_s2, px, flag);
      }
      ++pos_s2;
    }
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

const char* const kTypes[] = {"Overlap",   "Identity",        "Elaboration",
                              "Follow-up", "Indirect_Speech", "Summary"};
template <size_t N>
const char* pick(std::mt19937& rng, const char* const (&words)[N]) {
  return words[rng() % N];
}

// A word of a group of the operator vocabulary, any spelling.
template <class Meaning, size_t N>
std::string pick(std::mt19937& rng, const OperatorWord<Meaning> (&words)[N]) {
  return std::string(words[rng() % N].word);
}

// A random cluster: up to 80 sentences, a few hubs, links of random types,
// a random ranking with some entries marked.
struct RandomScene {
  GrafoCST g{1, 5};
  Ranking r;
};

void fill(std::mt19937& rng, RandomScene& s, int max_entries = 80) {
  const int n = 2 + static_cast<int>(rng() % static_cast<unsigned>(max_entries));
  std::vector<NodeId> order;
  for (int i = 0; i < n; ++i) {
    order.push_back(s.g.adicionar_no(i + 1, 1, std::string(1 + rng() % 4 * 2, 'w')));
  }
  std::shuffle(order.begin(), order.end(), rng);
  const int links = static_cast<int>(rng() % (3 * n));
  const int hubs = static_cast<int>(rng() % 3);
  for (int k = 0; k < links; ++k) {
    NodeId a = (k % 4 == 0 && hubs > 0) ? static_cast<NodeId>(rng() % hubs)
                                        : static_cast<NodeId>(rng() % n);
    NodeId b = static_cast<NodeId>(rng() % n);
    s.g.adicionar_aresta(a, b, pick(rng, kTypes));
  }
  s.r = Ranking(order, s.g.node_count());
  for (size_t pos = 0; pos < s.r.size(); ++pos) {
    if (rng() % 10 == 0) s.r.mark(pos);
  }
}

Operator_CST random_operator(std::mt19937& rng) {
  Operator_CST op;
  const int rules = static_cast<int>(rng() % 4);
  // Most operators name a relation in every rule: the scan over linked
  // pairs is what those run.
  const bool linked_only = rng() % 4 != 0;
  for (int k = 0; k < rules; ++k) {
    auto rule = std::make_shared<OperatorRule>();
    for (int c = static_cast<int>(rng() % 3) + (linked_only ? 1 : 0); c > 0; --c) {
      rule->InsertRuleElement(kDirections, pick(rng, kDirectionWords));
      rule->InsertRuleElement(kRelations, pick(rng, kTypes));
    }
    if (rng() % 3 == 0) rule->InsertRuleElement(kComparisons, pick(rng, kComparisonWords));
    for (int a = 1 + static_cast<int>(rng() % 3); a > 0; --a) {
      rule->InsertRuleElement(kActions, pick(rng, kActionWords));
      rule->InsertRuleElement(kTargets, pick(rng, kTargetWords));
    }
    op.InsertRule(rule);
  }
  return op;
}

std::string state(const Ranking& r) {
  std::string s;
  for (size_t pos = 0; pos < r.size(); ++pos) {
    s += std::to_string(r[pos]) + (r.marcada(pos) ? "x " : " ");
  }
  return s;
}

TEST(OperatorExecutor, LeavesWhatThePlainScanLeaves) {
  std::mt19937 rng(20261218);
  for (int round = 0; round < 3000; ++round) {
    RandomScene s;
    fill(rng, s);
    Ranking expected = s.r;
    for (int k = static_cast<int>(rng() % 3) + 1; k > 0; --k) {
      const Operator_CST op = random_operator(rng);
      plain_scan(op, s.g, expected);
      OperatorExecutor(&op, s.g, s.r);
      ASSERT_EQ(state(s.r), state(expected)) << "round " << round << ", operator " << k;
    }
  }
}

// Long rankings, where entries move up across hundreds of places and the
// ranking is held in many pieces while it is scanned; against the reference
// plain scan of the support library, which runs the library's own rules
// over every pair with the ranking as one vector (the plain scan written out
// above is too slow for rankings this long).
TEST(OperatorExecutor, LeavesWhatThePlainScanLeavesOnLongRankings) {
  std::mt19937 rng(1812);
  for (int round = 0; round < 40; ++round) {
    RandomScene s;
    fill(rng, s, 3000);
    Ranking expected = s.r;
    for (int k = static_cast<int>(rng() % 3) + 1; k > 0; --k) {
      const Operator_CST op = random_operator(rng);
      reference::plain_scan(op, s.g, expected);
      OperatorExecutor(&op, s.g, s.r);
      ASSERT_EQ(state(s.r), state(expected)) << "round " << round << ", operator " << k;
    }
  }
}

// Every firing with what it did, one line each.
std::string told(const std::vector<Firing>& log) {
  std::string s;
  for (const Firing& f : log) {
    s += std::to_string(f.rule) + ": " + std::to_string(f.anchor) + "-" +
         std::to_string(f.partner) + " (" + std::to_string(f.s1_before) + "," +
         std::to_string(f.s2_before) + "," + std::to_string(f.px_before) + ")->(" +
         std::to_string(f.s1_after) + "," + std::to_string(f.s2_after) + "," +
         std::to_string(f.px_after) + ")";
    for (const std::string& a : f.actions) s += " " + a;
    for (NodeId m : f.marked) s += " x" + std::to_string(m);
    s += "\n";
  }
  return s;
}

// Hubs: a few sentences each linked to a large share of a ranking of
// thousands, as the anchors whose partners move up by the hundred, past
// long stretches of unlinked entries; with the moves of "Contexto" and
// random operators. Against the reference plain scan: the same ranking,
// the same marks and the same firings, in the same order.
TEST(OperatorExecutor, FiresAsThePlainScanDoesAroundHubs) {
  std::mt19937 rng(4040);
  const Operator_CST contexto =
      operator_of({rule({{"None", "Historical-background"}}, {}, {{"SOBE", "None"}}),
                   rule({{"None", "Elaboration"}}, {}, {{"SOBE", "None"}})});
  const char* const hub_types[] = {"Elaboration", "Historical-background", "Overlap", "Identity",
                                   "Follow-up"};
  for (int round = 0; round < 12; ++round) {
    RandomScene s;
    const int n = 500 + static_cast<int>(rng() % 2000);
    std::vector<NodeId> order;
    for (int i = 0; i < n; ++i) {
      order.push_back(s.g.adicionar_no(i + 1, 1, std::string(1 + rng() % 4 * 2, 'w')));
    }
    std::shuffle(order.begin(), order.end(), rng);
    const int hubs = 1 + static_cast<int>(rng() % 3);
    for (int h = 0; h < hubs; ++h) {
      // A hub linked to between a tenth and all of the ranking, some
      // partners more than once.
      const int degree = n / 10 + static_cast<int>(rng() % static_cast<unsigned>(n));
      for (int k = 0; k < degree; ++k) {
        const NodeId other = static_cast<NodeId>(rng() % static_cast<unsigned>(n));
        if (rng() % 2) {
          s.g.adicionar_aresta(static_cast<NodeId>(h), other, pick(rng, hub_types));
        } else {
          s.g.adicionar_aresta(other, static_cast<NodeId>(h), pick(rng, hub_types));
        }
      }
    }
    for (int k = static_cast<int>(rng() % static_cast<unsigned>(n)); k > 0; --k) {
      s.g.adicionar_aresta(static_cast<NodeId>(rng() % static_cast<unsigned>(n)),
                           static_cast<NodeId>(rng() % static_cast<unsigned>(n)),
                           pick(rng, kTypes));
    }
    s.r = Ranking(order, s.g.node_count());
    // The hubs high in the ranking, where they anchor the longest scans.
    for (int h = 0; h < hubs; ++h) {
      const auto at = std::find(s.r.entries.begin(), s.r.entries.end(), static_cast<NodeId>(h));
      std::iter_swap(at, s.r.entries.begin() + h * static_cast<long>(rng() % 4));
    }
    Ranking expected = s.r;
    for (int k = 0; k < 3; ++k) {
      const Operator_CST chosen = k == 0 ? contexto : random_operator(rng);
      std::vector<Firing> expected_log, log;
      reference::plain_scan(chosen, s.g, expected, &expected_log);
      OperatorExecutor(&chosen, s.g, s.r, &log);
      ASSERT_EQ(state(s.r), state(expected)) << "round " << round << ", operator " << k;
      ASSERT_EQ(told(log), told(expected_log)) << "round " << round << ", operator " << k;
    }
  }
}

}  // namespace
