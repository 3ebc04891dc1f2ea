// Every example of every program's --help, run as written, one after the
// other, in a folder of its own with the programs of this build on PATH:
// tessela-batch's first example makes the demo working folder there, and
// the later examples work in it. New examples are run as soon as a
// program's table has them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/program_table.h"
#include "test_util.h"

namespace {

using namespace tessela;

std::vector<std::string> words_of(const std::string& command) {
  std::vector<std::string> words;
  std::istringstream in(command);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The value after option in the command, or "".
std::string value_of(const std::vector<std::string>& words, const std::string& option) {
  for (size_t i = 0; i + 1 < words.size(); ++i) {
    if (words[i] == option) return words[i + 1];
  }
  return "";
}

TEST(HelpExamples, EachRunsAsWrittenAndWritesWhatItNames) {
  test::TempDir folder(false);
  int examples = 0;
  for (const std::string program : {"tessela-batch", "tessela-eval", "tessela-report",
                                    "tessela-check", "tessela", "tessela-annotate"}) {
    const std::vector<ProgramTable> tables = program_tables();
    const ProgramTable* table = find_program(tables, program);
    ASSERT_NE(table, nullptr) << program;
    EXPECT_FALSE(table->examples.empty()) << program << " --help shows no example";
    for (const ProgramExample& example : table->examples) {
      SCOPED_TRACE(example.command);
      ++examples;
      test::RunResult r = test::run_shell(example.command, folder.path());
      EXPECT_EQ(r.status, 0) << r.err;
      if (program == std::string("tessela-annotate")) {
        // It says what it did, in notes.
        for (const std::string& line : lines_of(r.err)) {
          EXPECT_EQ(line.rfind("tessela-annotate: note: ", 0), 0u) << line;
        }
      } else {
        EXPECT_EQ(r.err, "") << "an example of " << program << " warns or fails";
      }
      // What it names as its output is there, from its working folder.
      const std::vector<std::string> words = words_of(example.command);
      std::string work = value_of(words, "-C");
      work = folder.path() + "/" + (work.empty() ? "." : work) + "/";
      for (const char* option : {"--output", "-o"}) {
        const std::string output = value_of(words, option);
        if (output.empty()) continue;
        EXPECT_TRUE(test::exists(work + output)) << output;
        if (output.size() > 5 && output.substr(output.size() - 5) == ".html") {
          // A page with a drawn graph for every cluster it reports.
          EXPECT_NE(test::read_file(work + output).find("<svg"), std::string::npos) << output;
        }
      }
      if (value_of(words, "--demo").size() > 0) {
        EXPECT_TRUE(
            test::exists(folder.path() + "/" + value_of(words, "--demo") + "/operatorsv.xml"));
      }
      if (example.command.find("--rerank") != std::string::npos) {
        EXPECT_TRUE(test::exists(work + "resPeloramaCST#" + value_of(words, "--first") + ".txt"));
      }
      if (program == std::string("tessela-eval") || program == std::string("tessela-check")) {
        EXPECT_NE(r.out, "") << "it prints nothing";
      }
    }
  }
  EXPECT_GE(examples, 12);
}

}  // namespace
