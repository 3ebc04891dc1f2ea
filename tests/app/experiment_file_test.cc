/*
 * Checks how the JSON of an experiment file becomes command-line arguments. experiment_arguments
 * merges the file's members with the options already given, in the light of the option
 * definitions, and writes a note for what a given option overrides; experiment_runs instead makes
 * one argument list for each entry of "runs". The tests write e.json and name it by a relative
 * path, so each creates its TempDir first, which makes the temporary folder the working folder.
 */
#include "app/experiment_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/scoring_options.h"
#include "test_util.h"

namespace {

using namespace tessela;
using Args = std::vector<std::string>;

// The options tessela-eval reads, as far as the file speaks of them.
std::vector<OptionDefinition> definitions() {
  std::vector<OptionDefinition> d =
      range_definitions({option("--run", "DIR", "", true), option("--references", "DIR", ""),
                         option("--rate", "TC", ""), option("--encoding", "ENCODING", ""),
                         option("--format", "FORMAT", ""), experiment_definition("")},
                        true);
  for (OptionDefinition& s : scoring_definitions()) d.push_back(std::move(s));
  return d;
}

// The values reach the edge cases: a false switch, a run with and one without "make", and a seed
// of 2^64 - 1. That seed has no exact double, the nearest being 18446744073709551616, so reading
// it as a floating-point number would change its last digit.
const char kExperiment[] = R"({
  "first": 1, "last": 4,
  "runs": [{"folder": "runs/a"}, {"folder": "runs/b", "make": ["--operator", "Contexto"]}],
  "baselines": ["lead", "oracle"],
  "measures": ["rouge1", "rougeLsum"],
  "stem": true, "fill": false, "equal_length": true,
  "correction": "holm", "seed": 18446744073709551615
})";

TEST(ExperimentFile, StandsForTheOptionsOfItsMembersThoseGivenBesideOverriding) {
  test::TempDir dir;
  test::write_file("e.json", kExperiment);
  struct Case {
    Args given;
    Args merged;
    std::vector<std::string> overridden;  // the members each note names
  };
  // Lists take two forms: runs and baselines repeat their option, while measures are joined by a
  // comma. "fill": false yields no argument at all, and the "make" of runs/b is absent because
  // only the folder is passed on here.
  const Args all = {"--first",      "1",
                    "--last",       "4",
                    "--run",        "runs/a",
                    "--run",        "runs/b",
                    "--baseline",   "lead",
                    "--baseline",   "oracle",
                    "--measures",   "rouge1,rougeLsum",
                    "--stem",       "--equal-length",
                    "--correction", "holm",
                    "--seed",       "18446744073709551615"};
  Args without_length = all;
  // The index counts single strings, not pairs: --measures and its value are 12 and 13, --stem is
  // 14, --equal-length 15. Any change to the list above shifts it.
  without_length.erase(without_length.begin() + 15);  // --equal-length
  const Case cases[] = {
      {{"--experiment", "e.json"}, all, {}},
      {{"-C", "x", "--experiment=e.json", "--format", "csv"},
       [&] {
         // Both -C with its value and the --experiment=e.json spelling are gone from the merged
         // list; what else was given follows the file's options.
         Args a = all;
         a.insert(a.end(), {"--format", "csv"});
         return a;
       }(),
       {}},
      // --max-words takes the place of the file's other length rule.
      {{"--experiment", "e.json", "--max-words", "9"},
       [&] {
         Args a = without_length;
         a.insert(a.end(), {"--max-words", "9"});
         return a;
       }(),
       {"equal_length"}},
      // The clusters are one setting: --clusters replaces first and last.
      {{"--experiment", "e.json", "--clusters", "2"},
       [&] {
         // Skips the first four strings, --first 1 --last 4.
         Args a(all.begin() + 4, all.end());
         a.insert(a.end(), {"--clusters", "2"});
         return a;
       }(),
       {"first\" and \"last"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.given));
    Args merged;
    std::vector<std::string> notes;
    ASSERT_TRUE(experiment_arguments("e.json", definitions(), c.given, merged, notes).ok());
    EXPECT_EQ(merged, c.merged);
    // Must stop the test on a mismatch, since the loop indexes both lists by the same k.
    ASSERT_EQ(notes.size(), c.overridden.size());
    for (size_t k = 0; k < notes.size(); ++k) {
      // The quotes are added around the whole entry, so the entry with inner quotes matches a
      // single note reading "first" and "last".
      EXPECT_NE(
          notes[k].find("the experiment file 'e.json' overrides its \"" + c.overridden[k] + "\""),
          std::string::npos)
          << notes[k];
    }
  }
}

TEST(ExperimentFile, RefusesWhatIsNotAnExperimentNamingTheMember) {
  test::TempDir dir;
  struct Case {
    const char* json;  // nullptr: no file
    const char* message;
  };
  // The last two cases share one message: a run without "folder" and a run with an unknown member
  // both make "runs" unacceptable.
  const Case cases[] = {
      {nullptr, "'e.json': cannot read the experiment file"},
      {"{\"first\": 1,", "'e.json': the experiment file is not JSON"},
      {"[1]", "the experiment file is not a JSON object"},
      {"{\"baseline\": [\"lead\"]}",
       "the experiment file has no member \"baseline\"; did you mean \"baselines\"?"},
      {"{\"stem\": \"yes\"}", "the experiment's \"stem\" is not true or false"},
      {"{\"first\": \"1\"}", "the experiment's \"first\" is not a number"},
      {"{\"measures\": \"rouge1\"}", "the experiment's \"measures\" is not a list of strings"},
      {"{\"runs\": [{\"make\": []}]}", "the experiment's \"runs\" is not a list of objects"},
      {"{\"runs\": [{\"folder\": \"a\", \"label\": \"x\"}]}", "\"runs\" is not a list of objects"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Clears the file of the previous case; when there is none, remove returns false and does not
    // throw.
    std::filesystem::remove("e.json");
    if (c.json != nullptr) test::write_file("e.json", c.json);
    Args merged;
    std::vector<std::string> notes;
    Status s =
        experiment_arguments("e.json", definitions(), {"--experiment", "e.json"}, merged, notes);
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.message().find(c.message), std::string::npos) << s.message();
    // The same file must be refused by the other entry point too, whatever its wording.
    std::vector<Args> runs;
    EXPECT_FALSE(experiment_runs("e.json", runs).ok());
  }
}

TEST(ExperimentFile, GivesTessela_batchEachRunOverTheRangeOfClusters) {
  test::TempDir dir;
  test::write_file("e.json", kExperiment);
  std::vector<Args> runs;
  ASSERT_TRUE(experiment_runs("e.json", runs).ok());
  // The "make" arguments stand between the range and --output; a run without them gets only those
  // two parts.
  EXPECT_EQ(runs, (std::vector<Args>{{"--first", "1", "--last", "4", "--output", "runs/a"},
                                     {"--first", "1", "--last", "4", "--operator", "Contexto",
                                      "--output", "runs/b"}}));
  // A list of clusters gives no --first and --last to pass on, so it is refused although its run
  // is well formed.
  test::write_file("e.json", R"({"clusters": "1,3", "runs": [{"folder": "a"}]})");
  Status s = experiment_runs("e.json", runs);
  ASSERT_FALSE(s.ok());
  EXPECT_NE(s.message().find("makes each run over a range of clusters"), std::string::npos);
  test::write_file("e.json", R"({"all": true})");
  s = experiment_runs("e.json", runs);
  EXPECT_NE(s.message().find("the experiment names no run"), std::string::npos) << s.message();
}

}  // namespace
