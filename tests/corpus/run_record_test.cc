/*
 * Checks how the settings and inputs of a run are kept as JSON and used again later. One filled-in
 * record is the base for most tests: it is written, read back, altered in its text or compared
 * with a changed copy. The tests on files first write a small tree in a temporary directory, then
 * take digests of it or read a run.json from a run folder. An empty digest stands for a file that
 * could not be read, and that meaning has to survive writing, reading and comparing.
 */
#include "corpus/run_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "base/sha256.h"

#include "test_util.h"

namespace {

using namespace tessela;

// The bytes \xe9, \xe7 and \xe3 are not valid UTF-8 here, so writing has to convert them. Tests
// below search the JSON for these exact values, and the digests differ (all 'a', all 'b', empty)
// so that a replacement hits the intended one. A value changed here needs its search strings
// changed too.
RunRecord sample() {
  RunRecord r;
  r.version = "1.1.0";
  r.command_line = {"tessela-batch", "--first", "1", "--output", "runs/x\xe9"};
  r.label = "contexto";
  r.first = 1;
  r.last = 4;
  r.operators = {"Contexto", "Evolu\xe7\xe3o"};
  r.rate = 0.25f;
  r.slots = 6;
  r.fill_budget = true;
  r.max_input_bytes = 1024;
  r.corpus_root = "corpus/";
  r.operator_file = "operatorsv.xml";
  r.operator_file_sha256 = std::string(64, 'a');
  r.inputs = {{0, "Corpus_root_folder.txt", std::string(64, 'b')}, {2, "corpus/C2/x\xe9.txt", ""}};
  return r;
}

// The two records are compared through their JSON, not field by field: the path goes in with \xe9
// and comes back as \xc3\xa9, while the operators come back in their original bytes. Equal JSON
// also shows that text already in UTF-8 is not encoded a second time.
TEST(RunRecord, WritesUtf8JsonThatReadsBackAsTheSameRecord) {
  const RunRecord r = sample();
  const std::string json = run_record_json(r);
  EXPECT_NE(json.find("\"operators\": [\"Contexto\", \"Evolu\xc3\xa7\xc3\xa3o\"],\n"),
            std::string::npos)
      << json;
  // A byte of the command line that is not UTF-8 is read as Windows-1252.
  EXPECT_NE(json.find("\"runs/x\xc3\xa9\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"rate\": 0.25,\n"), std::string::npos) << json;
  EXPECT_EQ(json.find("jobs"), std::string::npos);
  RunRecord back;
  ASSERT_TRUE(parse_run_record(json, back).ok());
  EXPECT_EQ(run_record_json(back), json);
  EXPECT_EQ(back.operators, r.operators);
  EXPECT_EQ(back.rate, 0.25f);
  EXPECT_EQ(back.slots, 6);
  EXPECT_TRUE(back.fill_budget);
  ASSERT_EQ(back.inputs.size(), 2u);
  EXPECT_EQ(back.inputs[1].cluster, 2);
  EXPECT_EQ(back.inputs[1].path, "corpus/C2/x\xc3\xa9.txt");
  EXPECT_EQ(back.inputs[1].sha256, "");
  // The empty digest is written as null, not as an empty string.
  EXPECT_NE(json.find("\n    {\"cluster\": 2, \"path\": \"corpus/C2/x\xc3\xa9.txt\", \"sha256\": "
                      "null}\n  ]\n}"),
            std::string::npos)
      << json;
}

// The text must give the same float through strtof, yet stay short: 0.3f is "0.3", not the longer
// expansion of its binary value, and 1.0f has no decimal point.
TEST(RunRecord, WritesEachRateSoThatItReadsBackExactly) {
  for (float rate : {0.3f, 0.1f, 1.0f, 0.333333343f, 0.7f, 1e-7f}) {
    std::string text = rate_decimal(rate);
    EXPECT_EQ(std::strtof(text.c_str(), nullptr), rate) << text;
  }
  EXPECT_EQ(rate_decimal(0.3f), "0.3");
  EXPECT_EQ(rate_decimal(1.0f), "1");
}

TEST(RunRecord, AnUnreadableOperatorFileIsNull) {
  RunRecord r = sample();
  r.operator_file_sha256.clear();
  const std::string json = run_record_json(r);
  EXPECT_NE(json.find("\"operator_file_sha256\": null,\n"), std::string::npos) << json;
  RunRecord back;
  ASSERT_TRUE(parse_run_record(json, back).ok());
  EXPECT_EQ(back.operator_file_sha256, "");
}

TEST(RunRecord, RefusesARecordThatIsWrongNamingTheMember) {
  const std::string good = run_record_json(sample());
  // Works on a copy of the good JSON and changes the first match. A search string that no longer
  // occurs fails the test by itself, so a case cannot go on unnoticed with an unaltered record.
  auto replaced = [&good](const std::string& from, const std::string& to) {
    std::string s = good;
    size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? s : s.replace(at, from.size(), to);
  };
  struct Case {
    std::string json;
    const char* message;
  };
  // Each message is a fragment looked for inside the real one. The rate is refused at both ends,
  // at 0 and at 1.5, and 99999999999 does not fit in 32 bits. Cluster 0 is not wrong in itself,
  // since the first input has it; the second input, whose digest is null, is refused with it.
  const Case cases[] = {
      {"[]", "not a JSON object"},
      {good.substr(0, good.size() - 3), "not JSON: line"},
      {replaced("\"rate\": 0.25", "\"rate\": 0"), "\"rate\" is not a number above 0"},
      {replaced("\"rate\": 0.25", "\"rate\": 1.5"), "\"rate\" is not a number above 0"},
      {replaced("\"rate\": 0.25", "\"rate\": \"0.25\""), "\"rate\" is not a number"},
      {replaced("\"rate\": 0.25,\n", ""), "\"rate\" is missing"},
      {replaced("\"slots\": 6", "\"slots\": 0"), "\"slots\" is not a whole number from 1"},
      {replaced("\"slots\": 6", "\"slots\": 6.5"), "\"slots\" is not a whole number"},
      {replaced("\"first\": 1", "\"first\": 99999999999"), "\"first\" is not a whole number"},
      {replaced("\"label\": \"contexto\"", "\"label\": \"\""), "\"label\" is not a name"},
      {replaced("\"label\": \"contexto\"", "\"label\": \"a\\nb\""), "\"label\" is not a name"},
      {replaced("\"fill_budget\": true", "\"fill_budget\": 1"), "\"fill_budget\" is not true"},
      {replaced("\"Contexto\", ", "1, "), "\"operators\" is not a list of strings"},
      {replaced("\"tessela-batch\",\n", "\"tessela\",\n"), "the record of \"tessela\""},
      {replaced(std::string(64, 'a'), "abc"), "not 64 hexadecimal digits or null"},
      {replaced(std::string(64, 'b'), "abc"), "\"inputs\" is not a list of objects"},
      {replaced("\"cluster\": 2", "\"cluster\": 0"), "\"inputs\" is not a list of objects"},
      {replaced("\"path\": \"Corpus", "\"file\": \"Corpus"), "\"inputs\" is not a list"},
      {replaced("\"inputs\": [", "\"inputs\": [1, "), "\"inputs\" is not a list of objects"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    RunRecord r;
    Status s = parse_run_record(c.json, r);
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.message().find(c.message), std::string::npos) << s.message();
  }
  // A member it does not know is let be: a later version may add some.
  RunRecord r;
  // The first brace followed by a line break is the one that opens the record, because each input
  // stands on a single line.
  EXPECT_TRUE(parse_run_record(replaced("{\n", "{\"later\": [1],\n"), r).ok());
}

// A corpus of two clusters, the run over both; then one file changed at a time.
TEST(RunRecord, TellsTheInputsThatNoLongerHaveTheBytesTheRunRead) {
  test::TempDir dir;
  test::write_file("Corpus_root_folder.txt", "c/\n");
  test::write_file("ops.xml", "<Operators/>");
  for (const char* n : {"1", "2"}) {
    const std::string c = std::string("c/Lumenar 3.0/C") + n;
    test::write_file(c + "/CST/Cluster" + n + ".xml", "<x/>");
    test::write_file(c + "/Textos-fonte segmentados/D1.txt", "a\n");
    // The editor's swap file begins with a dot and must not appear among the inputs expected
    // below.
    test::write_file(c + "/Textos-fonte segmentados/.D1.txt.swp", "editor's");
  }
  RunRecord r;
  std::vector<InputDigest> parts;
  for (int32_t n : {1, 2}) {
    for (InputDigest& d : cluster_input_digests("c/", n, "", nullptr, true, 1 << 20)) {
      parts.push_back(std::move(d));
    }
  }
  // The digest of the operator file is handed in by the caller, while that of
  // Corpus_root_folder.txt is taken from the file on disk. Both go in as cluster 0, ahead of the
  // inputs of the clusters, and the indexes 0 and 4 used below rely on that order.
  r.inputs = run_input_list("ops.xml", sha256_hex("<Operators/>"), std::move(parts), 1 << 20);
  std::vector<std::string> paths;
  for (const InputDigest& d : r.inputs) paths.push_back(std::to_string(d.cluster) + " " + d.path);
  EXPECT_EQ(paths,
            (std::vector<std::string>{
                "0 Corpus_root_folder.txt", "0 ops.xml", "1 c/Lumenar 3.0/C1/CST/Cluster1.xml",
                "1 c/Lumenar 3.0/C1/Textos-fonte segmentados/D1.txt", "1 Debug1.txt",
                "2 c/Lumenar 3.0/C2/CST/Cluster2.xml",
                "2 c/Lumenar 3.0/C2/Textos-fonte segmentados/D1.txt", "2 Debug2.txt"}));
  EXPECT_EQ(r.inputs[0].sha256, sha256_hex("c/\n"));
  EXPECT_EQ(r.inputs[4].sha256, "");  // no Debug1.txt
  struct Case {
    const char* what;
    std::vector<int32_t> clusters;
    std::function<void()> change;
    std::vector<std::string> changed;
  };
  const std::string text2 = "c/Lumenar 3.0/C2/Textos-fonte segmentados/D1.txt";
  // A file recorded without a digest is reported whenever its cluster is asked about, even if it
  // is still missing: clusters 1 and 2 give Debug1.txt and Debug2.txt with nothing edited. Inputs
  // of cluster 0 are checked even for an empty list of clusters, which is how the removed ops.xml
  // is found.
  const Case cases[] = {
      {"nothing changed but the missing file", {1, 2}, [] {}, {"Debug1.txt", "Debug2.txt"}},
      {"a text of cluster 2 edited",
       {2},
       [&] { test::write_file(text2, "b\n"); },
       {text2, "Debug2.txt"}},
      {"cluster 2 is not asked about",
       {1},
       [&] { test::write_file(text2, "b\n"); },
       {"Debug1.txt"}},
      {"the operator file removed", {}, [] { std::filesystem::remove("ops.xml"); }, {"ops.xml"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    std::vector<std::string> changed;
    for (const InputDigest& d : changed_inputs(r, c.clusters, 1 << 20)) changed.push_back(d.path);
    EXPECT_EQ(changed, c.changed);
    // Puts back the recorded bytes, so that each case starts from the state the digests describe.
    test::write_file(text2, "a\n");
    test::write_file("ops.xml", "<Operators/>");
  }
}

// A run of many clusters lists many inputs: its record still reads back.
TEST(RunRecord, ARecordOfManyInputsIsReadBack) {
  test::TempDir dir;
  RunRecord r = sample();
  r.inputs.clear();
  // The paths and digests alone come to more than 2 MB, far above the 1024 in the record's own
  // max_input_bytes, which must not limit the reading of the record.
  for (int32_t n = 1; n <= 20000; ++n) {
    r.inputs.push_back({n,
                        "corpus/Lumenar 3.0/C" + std::to_string(n) +
                            "/Textos-fonte segmentados/D1_C" + std::to_string(n) + ".txt.seg",
                        std::string(64, 'c')});
  }
  test::write_file("runs/many/run.json", run_record_json(r));
  std::optional<RunRecord> back;
  ASSERT_TRUE(read_run_record("runs/many", back).ok());
  // An ok status is not enough before the record is used, since a folder without one is ok as
  // well.
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->inputs.size(), 20000u);
  EXPECT_EQ(back->inputs.back().cluster, 20000);
}

TEST(RunRecord, AFolderWithoutARecordHasNoneAndABadOneIsAnError) {
  test::TempDir dir;
  std::optional<RunRecord> record;
  ASSERT_TRUE(read_run_record("runs/old", record).ok());
  EXPECT_FALSE(record);
  test::write_file("runs/new/run.json", run_record_json(sample()));
  ASSERT_TRUE(read_run_record("runs/new/", record).ok());
  ASSERT_TRUE(record);
  EXPECT_EQ(record->label, "contexto");
  test::write_file("runs/bad/run.json", "{");
  Status s = read_run_record("runs/bad", record);
  EXPECT_FALSE(s.ok());
  // The variable still held the record of runs/new, so a failed read has to empty it.
  EXPECT_FALSE(record);
  EXPECT_NE(s.message().find("'runs/bad/run.json': not a record of tessela-batch: not JSON"),
            std::string::npos)
      << s.message();
  EXPECT_EQ(s.file(), "runs/bad/run.json");
  EXPECT_EQ(s.line(), 1);
}

TEST(RunRecord, SaysHowTwoRunsWereMadeOtherwiseButForTheirPreferences) {
  const RunRecord a = sample();
  RunRecord b = sample();
  b.operators = {"Autoria"};
  b.label = "autoria";
  b.first = 5;
  b.command_line.push_back("--explain");
  b.explain = true;
  EXPECT_TRUE(made_otherwise(a, b).empty());
  // The earlier changes to b stay in place and still must not be listed. Each difference gives the
  // second record's value first, "0.3 against 0.25", and digests are cut to 12 digits.
  b.rate = 0.3f;
  b.fill_budget = false;
  b.operator_file_sha256 = std::string(64, 'b');
  EXPECT_EQ(made_otherwise(a, b),
            (std::vector<std::string>{"rate 0.3 against 0.25", "fill-budget off against on",
                                      "operator file SHA-256 bbbbbbbbbbbb against aaaaaaaaaaaa"}));
}

}  // namespace
