// docs/corpus.md followed to the letter: its example files are laid out as
// it says, the programs run as it says, and what they write is what it
// shows. A file is a fenced block after a line "`path`:"; what a program
// writes is a fenced block after a sentence that ends "`name`:".
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "test_util.h"

namespace {

using namespace tessela;

struct DocBlocks {
  std::map<std::string, std::string> inputs;   // path -> UTF-8 text, LF line ends
  std::map<std::string, std::string> outputs;  // path -> the same
  std::string text;                            // the whole page
};

// The name in a line ending "`name`:", or "".
std::string name_before_colon(const std::string& line) {
  if (line.size() < 4 || line.compare(line.size() - 2, 2, "`:") != 0) return "";
  size_t open = line.rfind('`', line.size() - 3);
  if (open == std::string::npos) return "";
  return line.substr(open + 1, line.size() - 3 - open);
}

DocBlocks read_doc() {
  DocBlocks doc;
  doc.text = test::read_file(std::string(TESSELA_SOURCE_DIR) + "/docs/corpus.md");
  std::istringstream in(doc.text);
  std::string line, last_prose;
  while (std::getline(in, line)) {
    if (line.rfind("```", 0) != 0) {
      if (!line.empty()) last_prose = line;
      continue;
    }
    std::string block;
    while (std::getline(in, line) && line.rfind("```", 0) != 0) block += line + "\n";
    const std::string name = name_before_colon(last_prose);
    if (!name.empty()) {
      const bool whole_line = last_prose == "`" + name + "`:";
      (whole_line ? doc.inputs : doc.outputs)[name] = block;
    }
    last_prose.clear();
  }
  return doc;
}

// A file the programs wrote, as the page shows it.
std::string as_shown(const std::string& bytes) {
  std::string text = cp1252_to_utf8(bytes);
  std::string shown;
  for (char c : text) {
    if (c != '\r') shown += c;
  }
  return shown;
}

TEST(CorpusDocument, ItsExampleGivesTheSummaryAndTheReRankingItShows) {
  const DocBlocks doc = read_doc();
  ASSERT_EQ(doc.inputs.size(), 4u);
  const std::string summary = "meucorpus/Lumenar 3.0/C1/resCluster1v1._TC0.30.txt";
  ASSERT_EQ(doc.outputs.count(summary), 1u);
  ASSERT_EQ(doc.outputs.count("resPeloramaCST#1.txt"), 1u);

  // The page's setup commands, done here.
  ASSERT_NE(doc.text.find("tessela-batch --demo demo\n"), std::string::npos);
  ASSERT_NE(doc.text.find("cp ../demo/operatorsv.xml .\n"), std::string::npos);
  ASSERT_NE(doc.text.find("printf 'meucorpus/\\n' > Corpus_root_folder.txt\n"), std::string::npos);
  test::TempDir work(false);
  const std::string w = work.path() + "/";
  test::write_file(w + "operatorsv.xml",
                   test::read_file(std::string(TESSELA_SOURCE_DIR) + "/demo/operatorsv.xml"));
  test::write_file(w + "Corpus_root_folder.txt", "meucorpus/\n");
  for (const auto& [path, text] : doc.inputs) {
    // The XML keeps its declared UTF-8; the texts are converted, as the page asks.
    const bool xml = path.size() > 4 && path.compare(path.size() - 4, 4, ".xml") == 0;
    test::write_file(w + path, xml ? text : utf8_to_cp1252(text));
  }

  test::RunResult check = test::run_program("tessela-check", {"--corpus"}, "", w);
  EXPECT_EQ(check.status, 0) << check.err;

  test::RunResult console = test::run_program("tessela", {}, "1\n0\n", w);
  EXPECT_EQ(console.status, 0);
  EXPECT_EQ(console.err, "");
  const std::string annotation = "meucorpus/Lumenar 3.0/C1/CST/Cluster1.xml";
  EXPECT_NE(doc.text.find("`" + annotation + "`"), std::string::npos);
  EXPECT_NE(console.out.find("Preferencia: " + annotation + "\n"), std::string::npos)
      << console.out;
  EXPECT_EQ(as_shown(test::read_file(w + summary)), doc.outputs.at(summary));

  test::RunResult rerank = test::run_program("tessela-batch", {"--first", "1", "--rerank"}, "", w);
  EXPECT_EQ(rerank.status, 0);
  EXPECT_EQ(rerank.err, "");
  EXPECT_EQ(as_shown(test::read_file(w + "resPeloramaCST#1.txt")),
            doc.outputs.at("resPeloramaCST#1.txt"));
}

}  // namespace
