// The command-line conventions every program keeps, tried on the programs
// themselves in a copy of the demo folder: each option their --help lists
// is taken, in both of its forms, and a table of command lines with the
// exit status and the first words each gives.
#include <gtest/gtest.h>

#include <cerrno>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli.h"
#include "app/program_table.h"
#include "test_util.h"

namespace {

using Args = std::vector<std::string>;

// A copy of demo/ with what some options read: an external ranking of
// cluster 1 and a stop-word file.
class Demo : public testing::Test {
 protected:
  void SetUp() override {
    test::copy_demo(dir_.path());
    test::write_file(file("Debug1.txt"), "[D1] <Uma frase.> 3\r\n");
    test::write_file(file("stop.txt"), "de\r\na\r\n");
  }
  std::string file(const std::string& name) const { return dir_.path() + "/" + name; }
  test::RunResult run(const std::string& program, const Args& args) const {
    return test::run_program(program, args, "", dir_.path());
  }

 private:
  test::TempDir dir_{false};
};

using tessela::OptionDefinition;

// The options of a program's table, the standard ones last, as --help
// lists them.
std::vector<OptionDefinition> options_of(const std::string& program) {
  const std::vector<tessela::ProgramTable> tables = tessela::program_tables();
  const tessela::ProgramTable* table = tessela::find_program(tables, program);
  EXPECT_NE(table, nullptr) << program;
  std::vector<OptionDefinition> options;
  if (table != nullptr) options = table->options;
  for (OptionDefinition& o : tessela::standard_options()) options.push_back(std::move(o));
  return options;
}

// A value each option takes in the demo folder.
std::string sample_value(const std::string& program, const OptionDefinition& o) {
  if (o.name == "-C") return ".";
  if (o.name == "--operator") return "Contexto";
  if (o.name == "--operator-file") return "operatorsv.xml";
  if (o.name == "--stopwords") return "stop.txt";
  if (o.name == "--demo") return "corpus";  // a folder that is there: refused, status 1
  if (o.name == "--format") return "csv";
  if (o.name == "--baseline") return "lead";
  if (o.name == "--correction") return "holm";
  if (o.name == "--experiment") return "experiment.json";
  if (o.name == "--measures") return "rouge1,rougeSU4";
  if (o.name == "--references-combine") return "mean";
  if (o.name == "--run") return "runs/a";
  if (o.name == "--drawing") return "graphviz";
  if (o.name == "--clusters") return "1,3-4";
  if (o.name == "--references") return "corpus/Lumenar 3.0";
  if (o.name == "--output") return program == "tessela-report" ? "page.html" : "runs/out";
  if (o.value_name == "TC") return "0.3";
  if (o.value_name == "SIZE") return "64M";
  if (o.value_name == "ENCODING") return "utf-8";
  return "1";  // N and M
}

// What each program needs to run at all.
Args required_of(const std::string& program, const std::string& option) {
  if (program == "tessela-check" || program == "tessela") return {};
  Args args;
  if (option != "--first" && option != "--demo" && option != "--clusters" &&
      option != "--experiment") {
    args = {"--first", "1"};
  }
  if (option == "--label") args.insert(args.end(), {"--output", "runs/out"});
  if (option == "--fill") args.push_back("--equal-length");
  if (program == "tessela-report" && option != "--output") {
    args.insert(args.end(), {"-o", "page.html"});
  }
  return args;
}

TEST_F(Demo, EveryOptionAProgramsHelpListsIsTakenInBothForms) {
  for (const std::string program :
       {"tessela-batch", "tessela-eval", "tessela-check", "tessela-report", "tessela"}) {
    const std::vector<OptionDefinition> options = options_of(program);
    EXPECT_GE(options.size(), program == "tessela" ? 2u : 4u) << program;
    for (const OptionDefinition& o : options) {
      SCOPED_TRACE(program + " " + o.name);
      Args spaced = required_of(program, o.name);
      Args joined = spaced;
      spaced.push_back(o.name);
      if (o.value_name.empty()) {
        joined.push_back(o.name);
      } else {
        const std::string value = sample_value(program, o);
        spaced.push_back(value);
        joined.push_back(o.name.rfind("--", 0) == 0 ? o.name + "=" + value : o.name);
        if (o.name.rfind("--", 0) != 0) joined.push_back(value);
      }
      // A missing input of the demo may fail a run (status 1); a refused
      // command line is status 2 and names the option.
      const test::RunResult a = run(program, spaced);
      EXPECT_NE(a.status, tessela::kExitUsage) << a.err;
      const test::RunResult b = run(program, joined);
      EXPECT_EQ(b.status, a.status) << b.err;
    }
  }
}

// Each value an option lists as its only ones is taken, and a value it
// does not list is refused, naming them.
TEST_F(Demo, EveryListedValueIsTakenAndNoOther) {
  int listed = 0;
  for (const tessela::ProgramTable& table : tessela::program_tables()) {
    for (const OptionDefinition& o : table.options) {
      Args args = required_of(table.name, o.name);
      args.push_back(o.name);
      for (const std::string& value : o.values) {
        SCOPED_TRACE(table.name + " " + o.name + " " + value);
        args.push_back(value);
        const test::RunResult r = run(table.name, args);
        EXPECT_NE(r.status, tessela::kExitUsage) << r.err;
        args.pop_back();
        ++listed;
      }
      if (o.values.empty()) continue;
      args.push_back("nope");
      const test::RunResult r = run(table.name, args);
      EXPECT_EQ(r.status, tessela::kExitUsage);
      EXPECT_EQ(r.err.rfind(table.name + ": error: " + o.name + ": \"nope\" is none of " +
                                o.values.front() + ", ",
                            0),
                0u)
          << r.err;
    }
  }
  EXPECT_GE(listed, 10);
}

// Every command line that goes wrong says so on stderr, in its first words,
// and with its status; the ones that work say nothing there.
TEST_F(Demo, CommandLinesAndWhatTheyGive) {
  struct Case {
    std::string program;
    Args args;
    int status;
    std::string err_start;  // the start of stderr; "" for none at all
  };
  const Case cases[] = {
      {"tessela-batch", {"--first=1", "--last=2"}, 0, ""},
      {"tessela-batch", {"--first", "1", "--operator=Contexto", "--rate=0.5"}, 0, ""},
      {"tessela-batch",
       {"--frist", "1"},
       2,
       "tessela-batch: error: unknown option \"--frist\"; did you mean "
       "\"--first\"?\ntessela-batch: note: usage: "},
      {"tessela-batch",
       {"--first", "1", "--operator", "Contextp"},
       2,
       "tessela-batch: error: --operator \"Contextp\": 'operatorsv.xml' has no operator of that "
       "name; its operators are \"General\", \"Contexto\", \"Contradicao\", \"Autoria\", "
       "\"Evolucao_Temporal\"; did you mean \"Contexto\"?\n"},
      {"tessela-batch",
       {"--first", "3", "--last", "1"},
       2,
       "tessela-batch: error: --first 3 is greater than --last 1"},
      {"tessela-batch",
       {"--first", "2", "--last", "4", "--rerank"},
       2,
       "tessela-batch: error: --rerank: the working folder holds no Debug<N>.txt for clusters 2 "
       "to 4"},
      {"tessela-batch",
       {"--first", "1", "--last", "2", "--rerank"},
       1,
       "tessela-batch: error: 'Debug2.txt': cannot be read: " + test::reason(ENOENT) +
           "; nothing is written for cluster 2\n"},
      {"tessela-batch",
       {"--first", "1", "--rate=2"},
       2,
       "tessela-batch: error: --rate: \"2\" must be greater than 0 and at most 1\n"},
      {"tessela-batch",
       {"--first", "1", "--rerank=yes"},
       2,
       "tessela-batch: error: option --rerank takes no value\n"},
      {"tessela-batch",
       {"-C", "nowhere", "--first", "1"},
       2,
       "tessela-batch: error: cannot enter folder 'nowhere'"},
      {"tessela-eval", {"--first=1", "--format=csv"}, 0, ""},
      {"tessela-eval",
       {"--first", "1", "--format", "xml"},
       2,
       "tessela-eval: error: --format: \"xml\" is none of table, csv, json, jsonl\n"},
      {"tessela-eval",
       {"--first", "1", "--stopwords", "none.txt"},
       2,
       "tessela-eval: error: 'none.txt': cannot read the stop words"},
      {"tessela-eval",
       {"--first", "1", "--run", "runs/none"},
       1,
       "tessela-eval: error: 'runs/none/C1/resCluster1v1._TC0.30.txt': cannot read the summary"},
      {"tessela-check", {}, 0, ""},
      {"tessela-check",
       {"--corpus=yes"},
       2,
       "tessela-check: error: option --corpus takes no value\n"},
      {"tessela-report",
       {"--first", "1"},
       2,
       "tessela-report: error: option -o (--output) is required\n"},
      {"tessela-report",
       {"--first", "1", "-o"},
       2,
       "tessela-report: error: option -o needs a value\n"},
      {"tessela-report", {"--first=1", "--output=page.html"}, 0, ""},
      {"tessela", {"--version"}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " " + testing::PrintToString(c.args));
    const test::RunResult r = run(c.program, c.args);
    EXPECT_EQ(r.status, c.status);
    if (c.err_start.empty()) {
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_EQ(r.err.substr(0, c.err_start.size()), c.err_start) << r.err;
    }
    // Nothing is written when the command line is refused.
    if (c.status == tessela::kExitUsage) {
      EXPECT_EQ(r.out, "");
    }
  }
}

// The README's sections on a program: those whose heading names it.
std::string readme_sections_of(const std::string& readme, const std::string& program) {
  std::string sections;
  size_t at = 0;
  while ((at = readme.find("\n### ", at)) != std::string::npos) {
    const size_t heading_end = readme.find('\n', at + 1);
    const size_t next = readme.find("\n##", heading_end);
    if (readme.substr(at, heading_end - at).find("`" + program + "`") != std::string::npos) {
      sections += readme.substr(at, next - at);
    }
    at = heading_end;
  }
  return sections;
}

// The README says what each option of a program is for, in the program's
// own section, and names no option that no program has.
TEST(Readme, AgreesWithEveryProgramsHelp) {
  const std::string readme = test::read_file(std::string(TESSELA_SOURCE_DIR) + "/README.md");
  // The options every program has, a placeholder, and other tools' options
  // (cmake, xmllint, chromium).
  std::set<std::string> all = {
      "--help",          "--version",     "--name",       "--list-presets", "--preset",
      "--stream",        "--noout",       "--headless",   "--disable-gpu",  "--hide-scrollbars",
      "--user-data-dir", "--window-size", "--screenshot", "--no-sandbox",   "--install",
      "--prefix",        "--build"};
  for (const std::string program :
       {"tessela-batch", "tessela-eval", "tessela-check", "tessela-report", "tessela-annotate"}) {
    SCOPED_TRACE(program);
    const std::string section = readme_sections_of(readme, program);
    ASSERT_FALSE(section.empty());
    for (const OptionDefinition& o : options_of(program)) {
      all.insert(o.name);
      if (o.name == "--help" || o.name == "--version") continue;
      EXPECT_NE(section.find("`" + o.name), std::string::npos) << o.name;
    }
  }
  const std::regex option("--[a-z][a-z-]*");
  for (auto it = std::sregex_iterator(readme.begin(), readme.end(), option);
       it != std::sregex_iterator(); ++it) {
    EXPECT_EQ(all.count(it->str()), 1u) << it->str() << " is no option of any program";
  }
}

}  // namespace
