// The record of a run's explanation: it holds everything Explicacao.txt
// tells (the text is rendered from it, byte for byte as the earlier writer
// made it: tests/fixtures/record/expected), reads back into the same
// record whatever bytes its text holds, and a record that is not one is
// refused at its line.
#include "explain/record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/diagnostics.h"
#include "explain/explain.h"
#include "test_util.h"

namespace {

using namespace tessela;

// Each run of tessela-batch over the fixture, and what it shows: every
// action, every reason a pair goes untried, a rule with no RUID, a rule with
// no condition, an operator whose relations the cluster lacks, an accented
// operator name, the window with --fill-budget, and re-ranking (no window).
struct BatchRun {
  const char* name;
  std::vector<std::string> args;
};
const BatchRun kRuns[] = {
    {"troca", {"--all", "--operator", "Troca"}},
    {"sobe-e-some", {"--all", "--operator", "Sobe e Some"}},
    {"ligacao", {"--all", "--operator", "Liga\xC3\xA7\xC3\xA3o"}},
    {"nenhum", {"--all", "--operator", "Nenhum"}},
    {"troca-fill", {"--all", "--operator", "Troca", "--fill-budget", "--rate", "0.5"}},
    {"rerank", {"--first", "1", "--rerank"}},
};

TEST(Record, ExplanationIsRenderedFromTheRecordAsTheEarlierWriterMadeIt) {
  test::TempDir dir(false);
  test::copy_tree(test::fixture("record"), dir.path());
  for (const BatchRun& run : kRuns) {
    SCOPED_TRACE(run.name);
    std::vector<std::string> args = run.args;
    args.insert(args.end(), {"--explain", "--output", std::string("runs/") + run.name});
    const test::RunResult r = test::run_program("tessela-batch", args, "", dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string folder = dir.path() + "/runs/" + run.name + "/C1/";
    const std::string expected = test::read_file(
        test::fixture(std::string("record/expected/") + run.name + "/C1/") + kExplanationFile);
    EXPECT_EQ(test::read_file(folder + kExplanationFile), expected);
    ExplanationRecord record;
    const Status read = read_record(folder + kRecordFile, record);
    ASSERT_TRUE(read.ok()) << read.message();
    EXPECT_EQ(explanation(record), expected);
    EXPECT_EQ(record_json(record), test::read_file(folder + kRecordFile));
  }
}

// Every byte of the code page, control characters and the five bytes it
// leaves unused included, in every text a record holds.
std::string every_byte() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

ExplanationRecord odd_record() {
  const std::string odd = every_byte() + "\"\\ S\xE3o Jo\xE3o \x81\x8D\x8F\x90\x9D \x80\x9F";
  ExplanationRecord r;
  r.cluster = 7;
  r.rate = 0.25f;
  r.summary = RecordWindow{4, 2, 15, 14, 1};
  r.initial = {{"D1_S1", 3, 1, 1, 1, {{odd, 2}, {"Overlap", 1}}, odd, true},
               {"D2_S1", 0, 0, 0, 0, {}, "", false}};
  RecordFiring f{2,
                 "D1_S1",
                 "D2_S1",
                 0,
                 1,
                 {{odd, ActionKind::kExchange, "D2_S1", 1, 0, "D1_S1"},
                  {"SOME 2", ActionKind::kRemove, "D1_S1", 1, 1, ""}},
                 "",
                 1,
                 2,
                 {"D1_S1"}};
  RecordPairs pairs{3, true, {odd, "Overlap"}, {{"D2_S1", "D1_S1", NotTried::kAnchorExchanged}}};
  r.operators = {{odd, 3, {{"", 4}, {odd, 9}}, {f}, {{"D2_S1", false}, {"D1_S1", true}}, pairs}};
  r.final_ranking = {{"D2_S1", 6, false}, {"D1_S1", 5, true}};
  return r;
}

TEST(Record, ReadsBackIntoTheSameBytesWhateverItsTextHolds) {
  const ExplanationRecord made = odd_record();
  const std::string json = record_json(made);
  ExplanationRecord read;
  const Status s = parse_record(json, read);
  ASSERT_TRUE(s.ok()) << s.message();
  EXPECT_EQ(record_json(read), json);
  EXPECT_EQ(explanation(read), explanation(made));
  EXPECT_EQ(read.initial[0].opening, made.initial[0].opening);
  EXPECT_EQ(read.operators[0].name, made.operators[0].name);
  // The text for people shows no control character.
  const std::string text = explanation(made);
  EXPECT_EQ(text.find('\x01'), std::string::npos);
  EXPECT_EQ(text.find(std::string(1, '\0')), std::string::npos);
}

// The line of the first occurrence of what in text, from 1.
long line_of(const std::string& text, const std::string& what) {
  const size_t at = text.find(what);
  EXPECT_NE(at, std::string::npos) << what;
  return 1 + static_cast<long>(std::count(text.begin(), text.begin() + at, '\n'));
}

TEST(Record, ARecordThatIsNotOneIsRefusedAtItsLine) {
  ExplanationRecord r = odd_record();
  r.initial[0].relations[0].type = "Elaboration";
  r.operators[0].name = "Contexto";
  const std::string json = record_json(r);
  struct Case {
    std::string from, to;  // json with the first from made to
    std::string line_of;   // the text of the line the message names
    std::string says;
  };
  const Case cases[] = {
      {"{\n  \"format\"", "[\n  \"format\"", "\"format\"",
       "not JSON: column 11: ',' or ']' is missing"},
      {json, "[]", "[]", "it is not a JSON object"},
      {"\"tessela-explanation\"", "\"tessela-run\"", "\"format\"",
       "it is not a record of a run's explanation: its format is \"tessela-run\", not "
       "\"tessela-explanation\""},
      {"\"version\": 1", "\"version\": 2", "\"version\"",
       "version 2 of the record, which this program does not read (it reads version 1)"},
      {"  \"cluster\": 7,\n", "", "{", "cluster is missing"},
      {"\"rate\": 0.25", "\"rate\": 2", "\"rate\"",
       "rate is not a number above 0 and at most 1: 2"},
      {"\"score\": 3", "\"score\": \"3\"", "\"score\"",
       "initial_ranking[0].score is not a whole number"},
      {"\"incoming\": 1", "\"incoming\": -1", "\"incoming\"",
       "initial_ranking[0].incoming is not a whole number from 0 to 2147483647: -1"},
      {"\"sentence\": \"D2_S1\"", "\"sentence\": \"S1 D2\"", "\"S1 D2\"",
       "initial_ranking[1].sentence is not a sentence name (D<d>_S<s>): \"S1 D2\""},
      {"\"kind\": \"exchange\"", "\"kind\": \"jump\"", "\"jump\"",
       "operators[0].firings[0].actions[0].kind is none of \"move_up\", \"exchange\", "
       "\"remove\": \"jump\""},
      {"\"removed\": [\"D1_S1\"]", "\"removed\": [\"D1\"]", "\"removed\": [\"D1\"]",
       "operators[0].firings[0].removed[0] is not a sentence name (D<d>_S<s>): \"D1\""},
      {"\"reason\": \"anchor_exchanged\"", "\"reason\": 4", "\"reason\"",
       "operators[0].pairs.untried[0].reason is not a string"},
      {"\"firings\": [", "\"firings\": [7, ", "\"firings\"",
       "operators[0].firings[0] is not an object"},
      {"\"window_end\": 1", "\"window_end\": 3", "\"window_end\"",
       "summary.window_end is past the end of the final ranking: 3"},
      {"\"summary\": {", "\"summary\": 5, \"old\": {", "\"summary\"",
       "summary is not an object or null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    std::string text = json;
    const size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, c.from.size(), c.to);
    ExplanationRecord read = r;
    const Status s = parse_record(text, read).in_file("C1/Explicacao.json");
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.code(), StatusCode::kMalformed);
    Diagnostics diagnostics;
    diagnostics.error(s);
    EXPECT_EQ(diagnostics.text(), "C1/Explicacao.json:" + std::to_string(line_of(text, c.line_of)) +
                                      ": error: " + c.says + "\n");
    EXPECT_EQ(record_json(read), json) << "a failed reading leaves the record as it was";
  }
}

}  // namespace
