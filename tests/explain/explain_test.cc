// The explanation and the graph of a small cluster, against files written
// by hand (tests/fixtures/explain/expected), and the promise that asking
// for them changes no other output.
#include "explain/explain.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "explain/dot.h"
#include "test_util.h"

namespace {

using namespace tessela;
namespace fs = std::filesystem;

// Every file under folder, by its path there.
std::map<std::string, std::string> files_under(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    if (e.is_regular_file())
      files[fs::relative(e.path(), folder).string()] = test::read_file(e.path());
  }
  return files;
}

class SmallCluster : public testing::Test {
 protected:
  SmallCluster() { test::copy_tree(test::fixture("explain"), dir_.path()); }

  test::RunResult batch(std::vector<std::string> extra) {
    std::vector<std::string> args = {"--first", "1", "--operator", "Contexto", "--output", "run"};
    args.insert(args.end(), extra.begin(), extra.end());
    return test::run_program("tessela-batch", args, "", dir_.path());
  }
  std::string run_file(const std::string& name) const {
    return test::read_file(dir_.path() + "/run/C1/" + name);
  }
  std::string expected(const std::string& name) const {
    return test::read_file(test::fixture("explain/expected/" + name));
  }

  test::TempDir dir_{false};
};

TEST_F(SmallCluster, ExplanationAndGraphAreTheFilesWrittenByHand) {
  test::RunResult r = batch({"--explain", "--graph"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(run_file(kExplanationFile), expected(kExplanationFile));
  EXPECT_EQ(run_file(kGraphFile), expected(kGraphFile));
}

TEST_F(SmallCluster, GraphvizRendersTheGraph) {
  ASSERT_EQ(batch({"--graph"}).status, 0);
  const std::string svg = dir_.path() + "/graph.svg";
  const std::string command = "dot -Tsvg '" + dir_.path() + "/run/C1/" + kGraphFile + "' -o '" +
                              svg + "' 2>'" + dir_.path() + "/dot.err'";
  ASSERT_EQ(std::system(command.c_str()), 0) << test::read_file(dir_.path() + "/dot.err");
  EXPECT_EQ(test::read_file(dir_.path() + "/dot.err"), "");
  const std::string picture = test::read_file(svg);
  for (const char* id : {"D1_S1", "D1_S2", "D2_S1", "D2_S2", "D2_S3"}) {
    EXPECT_NE(picture.find(std::string("id=\"") + id + "\""), std::string::npos) << id;
  }
  EXPECT_NE(picture.find("inunda\xC3\xA7\xC3\xA3o"), std::string::npos);
}

// A sentence's opening words become a tooltip: control bytes (a NUL would
// end Graphviz's reading, others are not allowed in an SVG) are '?' and an
// '&' is written as an entity, so Graphviz reads every graph the batch
// writes, the picture is well-formed XML, and an entity in the text is shown
// as the text has it, not decoded into markup.
TEST_F(SmallCluster, AnySentenceMakesAGraphGraphvizReadsAndAWellFormedPicture) {
  const std::string text = dir_.path() + "/corpus/Lumenar 3.0/C1/Textos-fonte segmentados/D1_a.txt";
  std::string hostile = "O rio\x01 subiu";
  hostile += std::string(1, '\0') + " \x1b[31m &#60;script&#62; & \x7f\x0b metros.";
  test::write_file(text, hostile + "\n" + test::read_file(text).substr(25));
  ASSERT_EQ(batch({"--graph"}).status, 0);
  const std::string graph = dir_.path() + "/run/C1/" + kGraphFile;
  const std::string svg = dir_.path() + "/graph.svg";
  const std::string err = dir_.path() + "/dot.err";
  ASSERT_EQ(std::system(("dot -Tsvg '" + graph + "' -o '" + svg + "' 2>'" + err + "'").c_str()), 0)
      << test::read_file(err);
  ASSERT_EQ(std::system(("xmllint --noout '" + svg + "' 2>'" + err + "'").c_str()), 0)
      << test::read_file(err);
  const std::string picture = test::read_file(svg);
  EXPECT_NE(picture.find("O rio? subiu? ?[31m &amp;#60;script&amp;#62; &amp; ?? metros."),
            std::string::npos)
      << test::read_file(graph);
}

// A sentence of one long word (words joined by no-break spaces) makes a
// tooltip longer than Graphviz reads in one string: it is cut, at a
// character's start, with " ..." after it, and every string of the graph
// stays within the limit.
TEST_F(SmallCluster, ALongSentenceIsCutWithinGraphvizsLimits) {
  const std::string text = dir_.path() + "/corpus/Lumenar 3.0/C1/Textos-fonte segmentados/D1_a.txt";
  std::string word;
  for (int k = 0; k < 4000; ++k) word += "\xe1gua\xa0";  // 6 bytes of UTF-8 each
  test::write_file(text, word + "\n" + test::read_file(text).substr(25));
  ASSERT_EQ(batch({"--graph"}).status, 0);
  const std::string graph = dir_.path() + "/run/C1/" + kGraphFile;
  const std::string dot = test::read_file(graph);
  EXPECT_NE(dot.find("\xc3\xa1gua\xc2\xa0\xc3\xa1gua"), std::string::npos);
  EXPECT_NE(dot.find(" ...\""), std::string::npos);
  // Each quoted string, from its opening quote to its closing one.
  size_t open = std::string::npos;
  for (size_t k = 0; k < dot.size(); ++k) {
    if (dot[k] == '\\') {
      ++k;
    } else if (dot[k] == '"') {
      if (open == std::string::npos) {
        open = k;
      } else {
        EXPECT_LE(k - open - 1, 16004u);
        open = std::string::npos;
      }
    }
  }
  const std::string err = dir_.path() + "/dot.err";
  ASSERT_EQ(std::system(("dot -Tsvg '" + graph + "' -o /dev/null 2>'" + err + "'").c_str()), 0)
      << test::read_file(err);
}

// Asking for the explanation and the graph adds three files (the
// explanation's record too) and changes no
// byte of the others, nor of what the program prints, but for the run's
// record, which says that it was asked for.
TEST_F(SmallCluster, TheOtherOutputsAreTheSameWithAndWithout) {
  test::RunResult plain = batch({});
  auto without = files_under(dir_.path() + "/run");
  fs::remove_all(dir_.path() + "/run");
  test::RunResult explained = batch({"--explain", "--graph"});
  auto with = files_under(dir_.path() + "/run");
  EXPECT_EQ(plain.out, explained.out);
  EXPECT_EQ(plain.err, explained.err);
  EXPECT_EQ(plain.status, explained.status);
  EXPECT_EQ(with.size(), without.size() + 3);
  for (const auto& [path, content] : without) {
    if (fs::path(path).filename() == "run.json") continue;
    EXPECT_EQ(with[path], content) << path;
  }
  const std::string record = test::read_file(dir_.path() + "/run/run.json");
  EXPECT_NE(record.find("\"explain\": true,\n  \"graph\": true,"), std::string::npos) << record;
}

TEST_F(SmallCluster, TheRecordReadsBackIntoTheRankingsAndTheExplanation) {
  ASSERT_EQ(batch({"--explain"}).status, 0);
  ExplanationRecord record;
  ASSERT_TRUE(read_record(dir_.path() + "/run/C1/" + kRecordFile, record).ok());
  EXPECT_EQ(explanation(record), expected(kExplanationFile));
  std::vector<std::string> initial, final_ranking;
  for (const auto& e : record.initial) initial.push_back(e.sentence);
  for (const auto& e : record.final_ranking) {
    final_ranking.push_back(e.sentence + (e.removed ? "x" : ""));
  }
  EXPECT_EQ(initial, (std::vector<std::string>{"D1_S1", "D1_S2", "D2_S1", "D2_S2", "D2_S3"}));
  EXPECT_EQ(final_ranking,
            (std::vector<std::string>{"D1_S1", "D1_S2", "D2_S2", "D2_S1x", "D2_S3"}));
  ASSERT_TRUE(record.summary.has_value());
  EXPECT_EQ(record.summary->window_end, 4);
  const Status missing = read_record(dir_.path() + "/none.json", record);
  EXPECT_EQ(missing.code(), StatusCode::kCannotOpen);
  EXPECT_EQ(missing.file(), dir_.path() + "/none.json");
}

}  // namespace
