// docs/operators.md's cookbook followed to the letter: its files laid out,
// every command of its sh blocks run in order in one working folder, and
// what the programs print and write compared with what the page shows.
//
// The page's forms, each a fenced block after a line:
//   "`path`:" alone on its line          a file to write
//   a sentence ending "`command` prints:"  what the command prints on stdout
//   a sentence ending "`path`:"            a file the programs write, whole
//                                        (its blank lines left out)
//   a sentence ending "`path` holds:"      lines that stand, one after the
//                                        other, in a file the programs write
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "corpus/annotation.h"
#include "graph/graph.h"
#include "test_util.h"

namespace {

using namespace tessela;

enum class Form { kInput, kPrints, kWhole, kHolds };

struct Block {
  Form form;
  std::string name;  // the path or the command
  std::string text;  // UTF-8, LF line ends
};

struct Page {
  std::vector<Block> blocks;          // in page order
  std::vector<std::string> commands;  // the lines of the sh blocks, in order
};

// The text in the last pair of backticks of line, and what follows it.
bool last_quoted(const std::string& line, std::string& name, std::string& after) {
  const size_t close = line.rfind('`');
  if (close == std::string::npos || close == 0) return false;
  const size_t open = line.rfind('`', close - 1);
  if (open == std::string::npos) return false;
  name = line.substr(open + 1, close - open - 1);
  after = line.substr(close + 1);
  return true;
}

std::optional<Block> block_for(const std::string& prose) {
  std::string name, after;
  if (prose.empty() || !last_quoted(prose, name, after)) return std::nullopt;
  if (prose == "`" + name + "`:") return Block{Form::kInput, name, ""};
  if (after == " prints:") return Block{Form::kPrints, name, ""};
  if (after == " holds:") return Block{Form::kHolds, name, ""};
  if (after == ":") return Block{Form::kWhole, name, ""};
  return std::nullopt;
}

Page read_page() {
  Page page;
  std::istringstream in(test::read_file(std::string(TESSELA_SOURCE_DIR) + "/docs/operators.md"));
  std::string line, last_prose;
  while (std::getline(in, line)) {
    if (line.rfind("```", 0) != 0) {
      if (!line.empty()) last_prose = line;
      continue;
    }
    const bool commands = line == "```sh";
    std::string text;
    while (std::getline(in, line) && line.rfind("```", 0) != 0) {
      if (commands && !line.empty() && line[0] != '#') page.commands.push_back(line);
      text += line + "\n";
    }
    if (!commands) {
      if (std::optional<Block> b = block_for(last_prose)) {
        b->text = text;
        page.blocks.push_back(*b);
      }
    }
    last_prose.clear();
  }
  return page;
}

// A file the programs wrote, as the page shows it: UTF-8, without CRs or
// blank lines.
std::string as_shown(const std::string& bytes) {
  std::string shown;
  std::istringstream in(cp1252_to_utf8(bytes));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) shown += line + "\n";
  }
  return shown;
}

TEST(OperatorsDocument, ItsCookbookGivesWhatThePageShows) {
  const Page page = read_page();
  size_t inputs = 0, outputs = 0;
  test::TempDir work(false);
  for (const Block& b : page.blocks) {
    if (b.form != Form::kInput) continue;
    ++inputs;
    // The texts are ASCII: the same bytes in either encoding.
    test::write_file(work.path() + "/" + b.name, b.text);
  }
  ASSERT_EQ(inputs, 7u);  // three texts, the annotation, three operator files
  ASSERT_GE(page.commands.size(), 6u);
  for (const std::string& command : page.commands) {
    SCOPED_TRACE(command);
    const test::RunResult r = test::run_shell(command, work.path());
    EXPECT_EQ(r.status, 0) << r.err;
  }
  for (const Block& b : page.blocks) {
    SCOPED_TRACE(b.name);
    switch (b.form) {
      case Form::kInput: break;
      case Form::kPrints: {
        ++outputs;
        const test::RunResult r = test::run_shell(b.name, work.path());
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, b.text);
        break;
      }
      case Form::kWhole:
        ++outputs;
        EXPECT_EQ(as_shown(test::read_file(work.path() + "/" + b.name)), b.text);
        break;
      case Form::kHolds: {
        ++outputs;
        const std::string file = as_shown(test::read_file(work.path() + "/" + b.name));
        EXPECT_NE(("\n" + file).find("\n" + b.text), std::string::npos) << file;
        break;
      }
    }
  }
  EXPECT_EQ(outputs, 8u);
}

// The page's table of the relation types names each type the corpus
// counts once, and says it is directed exactly when the graph stores it so.
TEST(OperatorsDocument, ItsRelationTableIsTheGraphs) {
  std::istringstream in(test::read_file(std::string(TESSELA_SOURCE_DIR) + "/docs/operators.md"));
  std::vector<std::string> named;
  bool in_table = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("| relation, as the corpus writes it |", 0) == 0) {
      in_table = true;
      continue;
    }
    if (!in_table || line.rfind("|---", 0) == 0) continue;
    if (line.rfind("| `", 0) != 0) break;
    const size_t close = line.find('`', 3);
    ASSERT_NE(close, std::string::npos) << line;
    const std::string type = line.substr(3, close - 3);
    const std::string directed = line.substr(close + 4, line.find(" |", close + 4) - close - 4);
    SCOPED_TRACE(type);
    EXPECT_EQ(directed, is_undirected_type(type) ? "no" : "yes");
    named.push_back(type);
  }
  std::vector<std::string> counted(kCountedRelationTypes.begin(), kCountedRelationTypes.end());
  std::sort(named.begin(), named.end());
  std::sort(counted.begin(), counted.end());
  EXPECT_EQ(named, counted);
}

}  // namespace
