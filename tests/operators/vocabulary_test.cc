#include "operators/vocabulary.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "corpus/annotation.h"
#include "operators/loader.h"
#include "test_util.h"

namespace {

using namespace tessela;

using Words = std::set<std::string>;

template <class Meaning, size_t N>
Words listed_words(const OperatorWord<Meaning> (&words)[N]) {
  Words all;
  for (const OperatorWord<Meaning>& w : words) {
    if (w.listed) all.emplace(w.word);
  }
  return all;
}

template <class Meaning, size_t N>
Words all_words(const OperatorWord<Meaning> (&words)[N]) {
  Words all;
  for (std::string_view w : words_of(words)) all.emplace(w);
  return all;
}

// Each word stands once, and each meaning has a listed word that names it
// back: a table that gave one word two meanings, or left a meaning with
// older spellings alone, would fail here.
template <class Meaning, size_t N>
void expect_consistent(const OperatorWord<Meaning> (&words)[N]) {
  EXPECT_EQ(all_words(words).size(), N) << "a word stands twice";
  for (const OperatorWord<Meaning>& w : words) {
    SCOPED_TRACE(std::string(w.word));
    EXPECT_EQ(meaning_of(w.word, words), w.meaning);
    const std::string_view listed = word_for(w.meaning, words);
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(meaning_of(listed, words), w.meaning);
  }
}

TEST(OperatorVocabulary, EveryWordHasOneMeaningAndEveryMeaningAWord) {
  expect_consistent(kDirectionWords);
  expect_consistent(kComparisonWords);
  expect_consistent(kActionWords);
  expect_consistent(kTargetWords);
  // A relation name means the links of that type; only the older spelling
  // goes unlisted.
  EXPECT_EQ(all_words(kConditionRelationWords).size(), std::size(kConditionRelationWords));
  for (const OperatorWord<RelationName>& w : kConditionRelationWords) {
    EXPECT_EQ(w.listed, w.meaning == RelationName::kAsTheCorpusWritesIt) << w.word;
  }
  EXPECT_EQ(meaning_of("menor", kComparisonWords), std::nullopt);  // case counts
  EXPECT_EQ(meaning_of("SOBE ", kActionWords), std::nullopt);
}

// The relation names a condition takes as the corpus writes them are the
// relation types the corpus is counted by.
TEST(OperatorVocabulary, RelationNamesAreTheCorpusTypes) {
  Words corpus;
  for (std::string_view type : kCountedRelationTypes) corpus.emplace(type);
  Words as_written;
  for (const OperatorWord<RelationName>& w : kConditionRelationWords) {
    if (w.meaning == RelationName::kAsTheCorpusWritesIt) as_written.emplace(w.word);
  }
  EXPECT_EQ(as_written, corpus);
}

// --- README.txt -------------------------------------------------------------

// The words separated by commas, '|' or spaces in text.
Words split(const std::string& text) {
  Words words;
  std::string word;
  for (char c : text + " ") {
    if (c == ',' || c == '|' || c == ' ' || c == '\n') {
      if (!word.empty()) words.insert(word);
      word.clear();
    } else {
      word += c;
    }
  }
  return words;
}

std::string between(const std::string& text, const std::string& from, const std::string& to) {
  const size_t start = text.find(from);
  if (start == std::string::npos) return "";
  const size_t end = text.find(to, start + from.size());
  const size_t begin = start + from.size();
  return text.substr(begin, end == std::string::npos ? end : end - begin);
}

// The first word of each line of text.
Words first_words(const std::string& text) {
  Words words;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream in(line);
    std::string word;
    if (in >> word) words.insert(word);
  }
  return words;
}

// The README's list of the words, section by section:
//   direcao: Esq (...)        relacao: A, B,          sentenca 2: Menor, ...
//            Dir (...)                 C              acao (...): ...
//                                                       SOBE None : ...
struct ReadmeWords {
  Words directions, relations, comparisons, actions, targets;
};

ReadmeWords readme_words() {
  const std::string readme = test::read_file(std::string(TESSELA_SOURCE_DIR) + "/README.txt");
  const std::string list = between(readme, "  condicao", "\n\n");
  ReadmeWords r;
  r.directions = first_words(between(list, "direcao:", "relacao:"));
  r.relations = split(between(list, "relacao:", "comparacao"));
  r.comparisons = split(between(list, "da sentenca 2:", "\n"));
  std::istringstream actions(between(list, "uma acao e um alvo\n", "\n\n") + "\n");
  for (std::string line; std::getline(actions, line);) {
    std::istringstream in(line.substr(0, line.find(':')));
    std::string action, targets;
    if (!(in >> action >> targets)) continue;
    r.actions.insert(action);
    for (const std::string& t : split(targets)) r.targets.insert(t);
  }
  return r;
}

TEST(OperatorVocabulary, ReadmeListsTheWordsOfTheTable) {
  const ReadmeWords readme = readme_words();
  EXPECT_EQ(readme.directions, listed_words(kDirectionWords));
  EXPECT_EQ(readme.relations, listed_words(kConditionRelationWords));
  EXPECT_EQ(readme.comparisons, listed_words(kComparisonWords));
  EXPECT_EQ(readme.actions, listed_words(kActionWords));
  EXPECT_EQ(readme.targets, listed_words(kTargetWords));
}

// --- The fuzzing dictionary ---------------------------------------------------

// The quoted entries of a libFuzzer dictionary.
Words dictionary_entries(const std::string& path) {
  Words entries;
  std::istringstream lines(test::read_file(path));
  for (std::string line; std::getline(lines, line);) {
    if (line.size() < 2 || line.front() != '"' || line.back() != '"') continue;
    entries.insert(line.substr(1, line.size() - 2));
  }
  return entries;
}

// The dictionary holds every word of the table, and every entry of it that
// is not markup is a word of the table, a name of fixed meaning or one of
// the near misses chosen to reach the loader's suggestions.
TEST(OperatorVocabulary, TheFuzzingDictionaryHoldsTheTable) {
  const Words entries =
      dictionary_entries(std::string(TESSELA_SOURCE_DIR) + "/fuzz/operators_fuzz.dict");
  Words table = {std::string(kGeneralOperator), std::string(kRedundancyOperator)};
  for (const Words& group :
       {all_words(kDirectionWords), all_words(kConditionRelationWords), all_words(kComparisonWords),
        all_words(kActionWords), all_words(kTargetWords)}) {
    table.insert(group.begin(), group.end());
  }
  const Words near_misses = {"elaboration"};
  for (const std::string& word : table) EXPECT_EQ(entries.count(word), 1u) << word;
  for (const std::string& entry : entries) {
    if (entry.empty() || entry[0] == '<') continue;
    EXPECT_TRUE(table.count(entry) || near_misses.count(entry)) << entry;
  }
}

// --- The loader -----------------------------------------------------------

// A rule for each word of the table, each word in its own group: the
// loader takes them all, into their lists, and notes nothing.
TEST(OperatorVocabulary, TheLoaderTakesEveryWordOfTheTable) {
  // Each rule a RUID of its own: two alike would be noted.
  int rules_made = 0;
  auto rule = [&rules_made](const std::string& body) {
    return "<Rule RUID=\"" + std::to_string(++rules_made) + "\">" + body + "</Rule>\n";
  };
  auto condition = [](std::string_view direction, std::string_view relation) {
    return "<C CID=\"1\"><D>" + std::string(direction) + "</D><R>" + std::string(relation) +
           "</R></C>";
  };
  auto action = [](std::string_view kind, std::string_view target) {
    return "<A AID=\"1\"><T>" + std::string(kind) + "</T><G>" + std::string(target) + "</G></A>";
  };
  std::string rules;
  const std::string up = action("SOBE", "None");
  // Esq and Dir on a directed relation: on an undirected one they never hold.
  for (std::string_view d : words_of(kDirectionWords)) {
    rules += rule(condition(d, "Elaboration") + up);
  }
  for (std::string_view r : words_of(kConditionRelationWords)) {
    rules += rule(condition("None", r) + up);
  }
  // Every rule has a condition: one without would be noted.
  const std::string linked = condition("None", "Overlap");
  for (std::string_view c : words_of(kComparisonWords)) {
    rules += rule(linked + "<K RID=\"1\">" + std::string(c) + "</K>" + up);
  }
  for (std::string_view a : words_of(kActionWords)) {
    rules += rule(linked + action(a, a == "SOME" ? "2" : "None"));
  }
  // A SOME whose target is None would be noted: None is SOBE's target.
  for (std::string_view t : words_of(kTargetWords)) {
    rules += rule(linked + action(t == "None" ? "SOBE" : "SOME", t));
  }
  test::TempDir dir;
  test::write_file("operatorsv.xml", "<Operators><OperatorID OID=\"Todas\">\n" + rules +
                                         "</OperatorID></Operators>\n");
  OperatorList list;
  std::vector<OperatorFinding> findings;
  ASSERT_TRUE(load_operator_file("operatorsv.xml", list, &findings).ok());
  EXPECT_TRUE(findings.empty()) << findings.front().text;
  ASSERT_EQ(list.size(), 1u);
  Words directions, relations, comparisons, actions, targets;
  for (const auto& r : list[0]->rules) {
    directions.insert(r->directions.begin(), r->directions.end());
    relations.insert(r->relations.begin(), r->relations.end());
    comparisons.insert(r->comparisons.begin(), r->comparisons.end());
    actions.insert(r->actions.begin(), r->actions.end());
    targets.insert(r->targets.begin(), r->targets.end());
  }
  EXPECT_EQ(directions, all_words(kDirectionWords));
  EXPECT_EQ(relations, all_words(kConditionRelationWords));
  EXPECT_EQ(comparisons, all_words(kComparisonWords));
  EXPECT_EQ(actions, all_words(kActionWords));
  EXPECT_EQ(targets, all_words(kTargetWords));
}

}  // namespace
