// docs/operators.rng, the schema of the operator language, as an author
// uses it with xmllint: the operator file the demo ships and every
// operator file of docs/operators.md validate against it, and files with
// the mistakes it can see do not.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "test_util.h"

namespace {

// Must stay above kSchema, which is built from it: within one file such constants are initialised
// in the order they are defined.
const std::string kSource = TESSELA_SOURCE_DIR;
const std::string kSchema = kSource + "/docs/operators.rng";

// xmllint's verdict on the file at path: its status and what it said.
test::RunResult validated(const std::string& path) {
  // The single quotes keep a path with spaces as one argument. The command runs in the current
  // folder, so a relative path finds the file a test has just written there.
  return test::run_shell("xmllint --noout --relaxng '" + kSchema + "' '" + path + "'", ".");
}

// The operator files docs/operators.md lays out: each block after a line
// "`NAME.xml`:" alone (the corpus's files lie in folders).
std::vector<std::pair<std::string, std::string>> page_operator_files() {
  // named carries the file name from a naming line to the fence that follows it, and is empty
  // whenever the next fence is not to be taken.
  std::vector<std::pair<std::string, std::string>> files;
  std::istringstream in(test::read_file(kSource + "/docs/operators.md"));
  std::string line, named;
  while (std::getline(in, line)) {
    if (line.rfind("```", 0) == 0 && !named.empty()) {
      // This loop also consumes the closing fence, so the outer loop never takes it for an opening
      // one. getline drops the line ends, hence the added newline.
      std::string text;
      while (std::getline(in, line) && line.rfind("```", 0) != 0) text += line + "\n";
      files.emplace_back(named, text);
      named.clear();
      continue;
    }
    // The size test comes first because substr would throw on a line shorter than six characters.
    // For "`A.xml`:", of 8 characters, the second backtick must be at index 6, which rules out a
    // line quoting anything more.
    const bool names_file =
        line.size() > 7 && line.front() == '`' && line.substr(line.size() - 6) == ".xml`:" &&
        line.find('`', 1) == line.size() - 2 && line.find('/') == std::string::npos;
    // A blank line between the name and its fence keeps the name; other text clears it. From
    // "`A.xml`:" the 5 characters after the first backtick are taken, giving "A.xml".
    if (!line.empty()) named = names_file ? line.substr(1, line.size() - 3) : "";
  }
  return files;
}

TEST(OperatorSchema, TheDemosFileAndThePagesFilesValidate) {
  const test::RunResult demo = validated(kSource + "/demo/operatorsv.xml");
  EXPECT_EQ(demo.status, 0) << demo.err;
  const auto files = page_operator_files();
  // Without this floor the loop below would pass on an empty list if the page's form changed and
  // no name were recognised.
  ASSERT_GE(files.size(), 3u);
  test::TempDir dir;
  for (const auto& [name, text] : files) {
    SCOPED_TRACE(name);
    test::write_file(name, text);
    const test::RunResult r = validated(name);
    EXPECT_EQ(r.status, 0) << r.err;
  }
}

// The argument goes in as it is, so a case can also put elements beside the Rule, directly under
// OperatorID.
std::string file_with_rule(const std::string& rule) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Operators>\n<OperatorID OID=\"A\">" + rule +
         "</OperatorID>\n</Operators>\n";
}

TEST(OperatorSchema, FilesWithTheMistakesItCanSeeDoNotValidate) {
  const std::string overlap =
      "<Condition CID=\"1\"><Direction>None</Direction><Relation>Overlap</Relation></Condition>";
  const std::string up = "<Action AID=\"1\"><Type>SOBE</Type><Target>None</Target></Action>";
  struct Case {
    const char* what;
    std::string rule;
    bool valid;
  };
  // Each refused case departs from an accepted form in one respect. Esq is tried with Overlap and
  // with Follow-up, all else equal, so only the relation can decide the verdict.
  const Case cases[] = {
      {"a rule as the page writes it", "<Rule RUID=\"1\">" + overlap + up + "</Rule>", true},
      {"a comparison, anywhere in the rule",
       "<Rule RUID=\"1\"><Comparison RID=\"1\">Menor</Comparison>" + up + overlap + "</Rule>",
       true},
      {"a description for people",
       "<Rule RUID=\"1\">" + overlap + "<Description>the overlapping one moves up</Description>" +
           up + "</Rule>",
       true},
      {"white space around a word",
       "<Rule RUID=\"1\"><Condition CID=\"1\"><Direction> None</Direction><Relation>Overlap"
       "</Relation></Condition>" +
           up + "</Rule>",
       false},
      {"a word in other letters",
       "<Rule RUID=\"1\">" + overlap +
           "<Action AID=\"1\"><Type>sobe</Type><Target>None</Target></Action></Rule>",
       false},
      {"SOME None",
       "<Rule RUID=\"1\">" + overlap +
           "<Action AID=\"1\"><Type>SOME</Type><Target>None</Target></Action></Rule>",
       false},
      {"Esq on an undirected relation",
       "<Rule RUID=\"1\"><Condition CID=\"1\"><Direction>Esq</Direction><Relation>Overlap"
       "</Relation></Condition>" +
           up + "</Rule>",
       false},
      {"Esq on a directed relation",
       "<Rule RUID=\"1\"><Condition CID=\"1\"><Direction>Esq</Direction><Relation>Follow-up"
       "</Relation></Condition>" +
           up + "</Rule>",
       true},
      {"a second relation in one condition",
       "<Rule RUID=\"1\"><Condition CID=\"1\"><Direction>None</Direction><Relation>Overlap"
       "</Relation><Relation>Identity</Relation></Condition>" +
           up + "</Rule>",
       false},
      {"an action without its target",
       "<Rule RUID=\"1\">" + overlap + "<Action AID=\"1\"><Type>SOBE</Type></Action></Rule>",
       false},
      {"a rule with no action", "<Rule RUID=\"1\">" + overlap + "</Rule>", false},
      {"a condition outside its rule", overlap + "<Rule RUID=\"1\">" + up + "</Rule>", false},
      {"a rule without its RUID", "<Rule>" + overlap + up + "</Rule>", false},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::write_file("operators.xml", file_with_rule(c.rule));
    const test::RunResult r = validated("operators.xml");
    // Any nonzero status counts as a refusal, even xmllint failing to start or to read the schema;
    // the cases expected to be valid would then fail and show it.
    EXPECT_EQ(r.status == 0, c.valid) << r.err;
  }
}

}  // namespace
