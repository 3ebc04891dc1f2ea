// The words of an operator file, each with what it means.
//
// This is the one list of them: the loader reads a file by it, the
// executor runs a rule by the meanings, the checker names the operators of
// fixed meaning by it, and the tests check README.txt's list and the
// fuzzing dictionary (fuzz/operators_fuzz.dict) against it. A word added
// here is read, suggested for a typo and fuzzed at once; a meaning added
// to an enum is not handled until every switch over it says how (the
// compiler warns of each one that does not).
//
// Everything here is constant: safe from any thread.
#ifndef TESSELA_OPERATORS_VOCABULARY_H_
#define TESSELA_OPERATORS_VOCABULARY_H_

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "graph/relation_types.h"

namespace tessela {

// The two operator names of fixed meaning.
// The general summary: the ranking as it stands; its rules never run.
inline constexpr std::string_view kGeneralOperator = "General";
// Not in the menu: runs after every preference, once and last.
inline constexpr std::string_view kRedundancyOperator = "Redundancy";

template <class Meaning>
struct OperatorWord {
  std::string_view word;
  Meaning meaning;
  // README.txt lists the word; false for an older spelling that is still
  // read.
  bool listed = true;
};

// A condition's direction word: which way the relation must run between
// sentence 1 (the higher of the pair) and sentence 2.
enum class Direction {
  kSecondIsSource,  // the relation runs from sentence 2 to sentence 1
  kSecondIsTarget,  // from sentence 1 to sentence 2
  kEitherWay,       // either way, or undirected
};
inline constexpr OperatorWord<Direction> kDirectionWords[] = {
    {"Esq", Direction::kSecondIsSource},
    {"Dir", Direction::kSecondIsTarget},
    {"None", Direction::kEitherWay},
};

// A condition's relation name. A condition holds for the links whose type
// is written exactly so.
enum class RelationName {
  kAsTheCorpusWritesIt,
  // How operator files used to spell indirect speech: no annotation of the
  // corpus writes it, so a condition that uses it matches nothing there.
  kOlderOperatorSpelling,
};
// Each type of kRelationTypes, in the order README.txt lists them.
inline constexpr OperatorWord<RelationName> kConditionRelationWords[] = {
    {relation_type("Elaboration"), RelationName::kAsTheCorpusWritesIt},
    {relation_type("Historical-background"), RelationName::kAsTheCorpusWritesIt},
    {relation_type("Follow-up"), RelationName::kAsTheCorpusWritesIt},
    {relation_type("Identity"), RelationName::kAsTheCorpusWritesIt},
    {relation_type("Equivalence"), RelationName::kAsTheCorpusWritesIt},
    {relation_type("Contradiction"), RelationName::kAsTheCorpusWritesIt},
    {relation_type("Summary"), RelationName::kAsTheCorpusWritesIt},
    {relation_type("Subsumption"), RelationName::kAsTheCorpusWritesIt},
    {relation_type("Attribution"), RelationName::kAsTheCorpusWritesIt},
    {relation_type("Citation"), RelationName::kAsTheCorpusWritesIt},
    {"Indirect_Speech", RelationName::kOlderOperatorSpelling, false},
    {relation_type("Indirect-speech"), RelationName::kAsTheCorpusWritesIt},
    {relation_type("Modality"), RelationName::kAsTheCorpusWritesIt},
    {relation_type("Overlap"), RelationName::kAsTheCorpusWritesIt},
    {relation_type("Translation"), RelationName::kAsTheCorpusWritesIt},
};
// ...each of them once.
static_assert([] {
  for (const RelationTypeRow& row : kRelationTypes) {
    int times = 0;
    for (const OperatorWord<RelationName>& w : kConditionRelationWords) times += w.word == row.name;
    if (times != 1) return false;
  }
  return std::size(kConditionRelationWords) == kRelationTypes.size() + 1;
}());

// A comparison word: the words of sentence 1 against those of sentence 2.
enum class Comparison {
  kFewer,        // fewer than
  kFewerOrSame,  // at most as many as
  kMore,         // more than
  kMoreOrSame,   // at least as many as
};
inline constexpr OperatorWord<Comparison> kComparisonWords[] = {
    {"Menor", Comparison::kFewer},
    {"Menoreigual", Comparison::kFewerOrSame, false},
    {"Maior", Comparison::kMore},
    {"Maioreigual", Comparison::kMoreOrSame, false},
    {"MenorIgual", Comparison::kFewerOrSame},
    {"MaiorIgual", Comparison::kMoreOrSame},
};

// An action word; each action is paired with a target word.
enum class ActionKind {
  kRemove,    // the target sentence leaves the summary
  kMoveUp,    // sentence 2 moves up to just below sentence 1 (and those
              // moved up for it before); the target is not read
  kExchange,  // the two sentences exchange places; the target is not read
};
inline constexpr OperatorWord<ActionKind> kActionWords[] = {
    {"SOME", ActionKind::kRemove},
    {"SOBE", ActionKind::kMoveUp},
    {"TROCA", ActionKind::kExchange},
};

// A target word: which sentence of the pair an action acts on.
enum class Target {
  kFirst,   // sentence 1
  kSecond,  // sentence 2
  kNeither,
};
inline constexpr OperatorWord<Target> kTargetWords[] = {
    {"1", Target::kFirst},
    {"2", Target::kSecond},
    {"None", Target::kNeither},
};

// The attributes the loader reads; element names are not read, but for the
// end tags that close a rule ("Rule") and an operator ("OperatorID", or
// the older "OperaratorID").
enum class Attribute {
  kOperator,    // begins an operator; its value is the operator's name
  kRule,        // begins a rule; its value names the rule in explanations
  kCondition,   // opens a condition: a direction word, then a relation name
  kComparison,  // opens a comparison: one comparison word
  kAction,      // opens an action: an action word, then a target word
};
inline constexpr OperatorWord<Attribute> kAttributeWords[] = {
    {"OID", Attribute::kOperator},   {"RUID", Attribute::kRule},  {"CID", Attribute::kCondition},
    {"RID", Attribute::kComparison}, {"AID", Attribute::kAction},
};

// The words a group lists, older spellings left out.
template <class Meaning, size_t N>
std::vector<std::string_view> listed_words_of(const OperatorWord<Meaning> (&words)[N]) {
  std::vector<std::string_view> listed;
  for (const OperatorWord<Meaning>& w : words) {
    if (w.listed) listed.push_back(w.word);
  }
  return listed;
}

// The meaning of word in one group; nullopt when the group has no such
// word (words are compared exactly, case and all).
template <class Meaning, size_t N>
constexpr std::optional<Meaning> meaning_of(std::string_view word,
                                            const OperatorWord<Meaning> (&words)[N]) {
  for (const OperatorWord<Meaning>& w : words) {
    if (w.word == word) return w.meaning;
  }
  return std::nullopt;
}

// The word a meaning is listed under (its current spelling).
template <class Meaning, size_t N>
constexpr std::string_view word_for(Meaning meaning, const OperatorWord<Meaning> (&words)[N]) {
  for (const OperatorWord<Meaning>& w : words) {
    if (w.meaning == meaning && w.listed) return w.word;
  }
  return {};
}

// The words of a group in their order, older spellings included.
template <class Meaning, size_t N>
std::vector<std::string_view> words_of(const OperatorWord<Meaning> (&words)[N]) {
  std::vector<std::string_view> all;
  for (const OperatorWord<Meaning>& w : words) all.push_back(w.word);
  return all;
}

}  // namespace tessela

#endif  // TESSELA_OPERATORS_VOCABULARY_H_
