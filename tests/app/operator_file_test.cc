// What an author of operators meets: every deliberate mistake of a table
// planted in an operator file of several operators, with what tessela-check finds (the
// line, the severity, the fix) and its exit status, and what tessela-batch
// says of the same file; a file that cannot be read whole stopping a run
// before any work; and a draft tried with --operator-file, recorded in the
// run's record.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/sha256.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;

// The demo working folder as the repository holds it: its inputs only,
// whatever a run of the demo left there.
class DemoFolder {
 public:
  // Only the inputs are named for copying. Tests below check that a refused run leaves no
  // Ranque_Inicial.txt in C1 and no xrel.txt, so a copy of the whole demo folder could bring in
  // such files from an earlier run and make those checks fail.
  DemoFolder() {
    const std::string demo = std::string(TESSELA_SOURCE_DIR) + "/demo/";
    // copy_file is called without an overwrite option, so it throws if the target exists or the
    // source is missing. A demo folder that lacks one of these files thus fails the test here and
    // not later in a program's output.
    for (const char* file : {"Corpus_root_folder.txt", "operatorsv.xml"}) {
      fs::copy_file(demo + file, path() + "/" + file);
    }
    // The tests ask for clusters up to 4 (--last 4), so all four have to be there; raise this
    // bound with them.
    for (int c = 1; c <= 4; ++c) {
      const std::string cluster = "corpus/Lumenar 3.0/C" + std::to_string(c) + "/";
      for (const char* folder : {"CST", "Textos-fonte segmentados"}) {
        test::copy_tree(demo + cluster + folder, path() + "/" + cluster + folder);
      }
    }
  }
  const std::string& path() const { return dir_.path(); }
  std::string file(const std::string& relative) const { return path() + "/" + relative; }
  // Runs the program in this folder, so relative names such as "operatorsv.xml" or "run" mean
  // files here. Its standard input is empty; a test of the console, which reads its choices there,
  // calls test::run_program itself with path().
  test::RunResult run(const std::string& program, const std::vector<std::string>& args) const {
    return test::run_program(program, args, "", path());
  }

 private:
  // Made by its member initializer, which runs before the constructor's body, so path() can
  // already be used there to copy files in.
  test::TempDir dir_{false};
};

// "General", four preferences and a "Redundancy" of seven rules, laid out as the
// demo's file is; a copy of its own, so that the lines the table names stay where
// they are when the demo's operators change.
const std::string kSeveralOperators = test::read_file(test::fixture("operators/several.xml"));

// That file with the first `from` after `after` replaced.
struct Edit {
  // The search for from begins where after begins, not where it ends, so after is an anchor that
  // may stand well before the place to change. It tells apart texts that occur many times, such as
  // "<Type>SOBE</Type>", and is itself left alone unless from overlaps it.
  std::string after, from, to;
};

std::string edited(const Edit& e) {
  const size_t at = kSeveralOperators.find(e.from, kSeveralOperators.find(e.after));
  // An ASSERT cannot stand in a function that returns a value, so this records the failure and
  // goes on; the text shown is the one that was not found.
  EXPECT_NE(at, std::string::npos) << e.from;
  // Replacing at npos would throw, so the unchanged file is returned and the test goes on, already
  // marked as failed.
  if (at == std::string::npos) return kSeveralOperators;
  std::string text = kSeveralOperators;
  return text.replace(at, e.from.size(), e.to);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // Each line is kept without its newline, and a final newline adds no empty line after it, so the
  // result can be compared directly with the lists in the tables.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The demo's operator file with the end tag of a rule of Contradicao taken
// out: not well formed.
const Edit kMissingEndTag{"OID=\"Contradicao\">", "    </Rule>\n", ""};

// "LINE: error: what", as a program tells of the XML reader's failure on
// the demo's operator file with edit e, after the file's name.
std::string xml_error(const Edit& e) {
  // The expected line and words are taken from the XML reader itself, by giving it the same edited
  // text, so the tables need not repeat its wording. What they check is the way the programs pass
  // it on: the file's name before it, and in tessela-batch the ending after it.
  const tessela::Status failure = test::xml_failure(edited(e));
  return std::to_string(failure.line().value_or(0)) + ": error: " + failure.what();
}

// One mistake and what both programs make of it. The same edited file goes first to tessela-check
// and then to tessela-batch with run_operator, so found and told describe the same finding from
// two sides: an error to the checker is mostly a warning to a run that can still go on.
struct Mistake {
  const char* what;
  // Changes the one place where the mistake is planted; the rest of the file stays as the fixture
  // has it, so no other finding is expected.
  Edit edit;
  // Need not be the operator that holds the mistake. The rows that spoil a rule of "Redundancy"
  // run "General", and the warnings are expected all the same, since they concern the file and not
  // the choice.
  std::string run_operator;  // what tessela-batch is asked to apply
  // 1 in each row, even where a run with the same file ends with 0: the checker fails on any
  // mistake of this table, also on one that a run only warns of.
  int check_status;
  std::vector<std::string> found;  // what tessela-check prints before its summary
  // 2 when the run stops before any cluster: the file is not well formed, or the chosen operator
  // has no rule left that can run. One misspelt word is enough for that in "Contradicao", whose
  // only rule is then refused; "Autoria" has other rules, so the same kind of mistake there gives
  // warnings and status 0.
  int batch_status;
  // What tessela-batch prints on stderr, each after "tessela-batch: ", once
  // for the two clusters it runs.
  std::vector<std::string> told;
};

// Lines are those of the edited file. A finding about a whole rule stands on the line of the
// rule's last word and names the line where the rule begins. For "Evolucao_Temporal" these are 118
// and 111; when the keywords get lines of their own, two lines become six and 118 becomes 122. The
// table is filled before main runs and calls xml_error, so the fixture's text and kMissingEndTag
// have to be defined above it.
const Mistake kMistakes[] = {
    {"a condition between OperatorID and Rule: its words join the rule before",
     {"OID=\"Evolucao_Temporal\">",
      "    <Rule RUID=\"1\">\n"
      "      <Condition CID=\"1\">\n"
      "        <Direction>None</Direction>\n"
      "        <Relation>Follow-up</Relation>\n"
      "      </Condition>\n",
      "    <Condition CID=\"1\">\n"
      "      <Direction>None</Direction>\n"
      "      <Relation>Follow-up</Relation>\n"
      "    </Condition>\n"
      "    <Rule RUID=\"1\">\n"},
     "Evolucao_Temporal",
     1,
     {"operatorsv.xml:111: error: a condition (CID) outside any rule: its words go "
      "to the rule of line 95 of operator \"Autoria\", which has ended; put it inside "
      "the Rule element it belongs to",
      "operatorsv.xml:118: error: operator \"Evolucao_Temporal\": the rule of line "
      "115 has no condition, so its actions (SOBE) run on every pair the scan reaches, "
      "related or not; the condition (CID) of line 111, before this rule's RUID, went to "
      "the rule of line 95: move it inside this rule"},
     0,
     {"operatorsv.xml:111: warning: a condition (CID) outside any rule: its words "
      "go to the rule of line 95 of operator \"Autoria\", which has ended; put it "
      "inside the Rule element it belongs to",
      "operatorsv.xml:118: warning: operator \"Evolucao_Temporal\": the rule of line "
      "115 has no condition, so its actions (SOBE) run on every pair the scan reaches, "
      "related or not; the condition (CID) of line 111, before this rule's RUID, went to "
      "the rule of line 95: move it inside this rule"}},
    {"a misspelt attribute leaves the rule with no condition",
     {"OID=\"Contexto\">", "<Condition CID=\"1\">", "<Condition CDI=\"1\">"},
     "Contexto",
     1,
     {"operatorsv.xml:32: error: attribute \"CDI\" is none of OID, RUID, CID, RID "
      "or AID, so it is ignored; did you mean \"CID\"?",
      "operatorsv.xml:38: error: operator \"Contexto\": the rule of line 31 has no "
      "condition, so its actions (SOBE) run on every pair the scan reaches, related "
      "or not"},
     0,
     {"operatorsv.xml:32: warning: attribute \"CDI\" is none of OID, RUID, CID, RID "
      "or AID, so it is ignored; did you mean \"CID\"?",
      "operatorsv.xml:38: warning: operator \"Contexto\": the rule of line 31 has "
      "no condition, so its actions (SOBE) run on every pair the scan reaches, related "
      "or not"}},
    {"a rule outside any OperatorID joins the operator before it",
     {"OID=\"Contexto\">",
      "</OperatorID>\n"
      "\n",
      "</OperatorID>\n"
      "  <Rule RUID=\"extra\"><Condition CID=\"1\"><Direction>None</Direction>"
      "<Relation>Summary</Relation></Condition><Action "
      "AID=\"1\"><Type>SOBE</Type><Target>None</Target></Action></Rule>\n"},
     "Contexto",
     1,
     {"operatorsv.xml:52: error: a rule (RUID) outside any operator: its end tag adds "
      "it to operator \"Contexto\" (line 30), which has ended; put it inside the OperatorID "
      "element it belongs to"},
     0,
     {"operatorsv.xml:52: warning: a rule (RUID) outside any operator: its end tag "
      "adds it to operator \"Contexto\" (line 30), which has ended; put it inside "
      "the OperatorID element it belongs to"}},
    {"keywords on lines of their own leave the rule with no condition",
     {"OID=\"Evolucao_Temporal\">",
      "        <Direction>None</Direction>\n"
      "        <Relation>Follow-up</Relation>",
      "        <Direction>\n"
      "          None\n"
      "        </Direction>\n"
      "        <Relation>\n"
      "          Follow-up\n"
      "        </Relation>"},
     "Evolucao_Temporal",
     1,
     {"operatorsv.xml:115: error: \"\\n          None\\n        \" is not a word of "
      "a condition and is skipped; write \"None\" without the white space around it",
      "operatorsv.xml:118: error: \"\\n          Follow-up\\n        \" is not a word "
      "of a condition and is skipped; write \"Follow-up\" without the white space "
      "around it",
      "operatorsv.xml:122: error: operator \"Evolucao_Temporal\": the rule of line "
      "111 is left with no condition (no word of its conditions was taken), so its "
      "actions (SOBE) run on every pair the scan reaches, related or not"},
     0,
     {"operatorsv.xml:115: warning: \"\\n          None\\n        \" is not a word of "
      "a condition and is skipped; write \"None\" without the white space around it",
      "operatorsv.xml:118: warning: \"\\n          Follow-up\\n        \" is not a word "
      "of a condition and is skipped; write \"Follow-up\" without the white space "
      "around it",
      "operatorsv.xml:122: warning: operator \"Evolucao_Temporal\": the rule of line "
      "111 is left with no condition (no word of its conditions was taken), so its "
      "actions (SOBE) run on every pair the scan reaches, related or not"}},
    {"a second relation in one condition is dropped",
     {"RUID=\"2\">", "<Relation>Elaboration</Relation>",
      "<Relation>Elaboration</Relation><Relation>Follow-up</Relation>"},
     "Contexto",
     1,
     {"operatorsv.xml:44: error: a condition names one relation: \"Follow-up\" follows "
      "\"Elaboration\" in the condition (CID) of line 42 and is dropped; for both "
      "relations to hold, give each a condition of its own (a CID each); for either, "
      "write two rules"},
     0,
     {"operatorsv.xml:44: warning: a condition names one relation: \"Follow-up\" follows "
      "\"Elaboration\" in the condition (CID) of line 42 and is dropped; for both "
      "relations to hold, give each a condition of its own (a CID each); for either, "
      "write two rules"}},
    {"an element of no group in a rule, with a word",
     {"OID=\"Autoria\">", "      <Action AID=\"1\">",
      "      <Position>1</Position><Action AID=\"1\">"},
     "Autoria",
     1,
     {"operatorsv.xml:80: error: \"1\" (in <Position>) is in no condition, comparison "
      "or action, so it is dropped; a rule reads words only after a CID, RID or AID "
      "attribute, and tests only the relations of the two sentences and their word "
      "counts"},
     0,
     {"operatorsv.xml:80: warning: \"1\" (in <Position>) is in no condition, comparison "
      "or action, so it is dropped; a rule reads words only after a CID, RID or AID "
      "attribute, and tests only the relations of the two sentences and their word "
      "counts"}},
    {"a number as a comparison",
     {"RUID=\"equivalence-lower-longer\">", "MenorIgual", "20"},
     "General",
     1,
     {"operatorsv.xml:148: error: \"20\" is not a comparison word and is skipped: "
      "the comparison (RID) of line 148 tests nothing; a comparison is Menor, Maior, "
      "MenorIgual or MaiorIgual: the words of sentence 1 against those of sentence "
      "2, never a number"},
     0,
     {"operatorsv.xml:148: warning: \"20\" is not a comparison word and is skipped: "
      "the comparison (RID) of line 148 tests nothing; a comparison is Menor, Maior, "
      "MenorIgual or MaiorIgual: the words of sentence 1 against those of sentence "
      "2, never a number"}},
    {"a comparison with a number after it",
     {"RUID=\"equivalence-lower-longer\">", "MenorIgual", "Menor 20"},
     "General",
     1,
     {"operatorsv.xml:148: error: \"Menor 20\" is not a comparison word and is skipped: "
      "the comparison (RID) of line 148 tests nothing; did you mean \"Menor\"?"},
     0,
     {"operatorsv.xml:148: warning: \"Menor 20\" is not a comparison word and is skipped: "
      "the comparison (RID) of line 148 tests nothing; did you mean \"Menor\"?"}},
    {"a missing end tag: not well formed, no run",
     kMissingEndTag,
     "Contradicao",
     1,
     {"operatorsv.xml:" + xml_error(kMissingEndTag)},
     2,
     {"operatorsv.xml:" + xml_error(kMissingEndTag) + "; no cluster is processed"}},
    {"an action word in small letters",
     {"RUID=\"identity\">", "<Type>SOME</Type>", "<Type>some</Type>"},
     "General",
     1,
     {"operatorsv.xml:139: error: \"some\" is not a word of an action and is skipped; "
      "did you mean \"SOME\"?",
      "operatorsv.xml:140: error: operator \"Redundancy\": the rule of line 133 is "
      "refused: 0 action words for 1 target word; it never runs"},
     0,
     {"operatorsv.xml:139: warning: \"some\" is not a word of an action and is skipped; "
      "did you mean \"SOME\"?",
      "operatorsv.xml:140: warning: operator \"Redundancy\": the rule of line 133 "
      "is refused: 0 action words for 1 target word; it never runs"}},
    {"SOBE in small letters",
     {"OID=\"Contexto\">", "<Type>SOBE</Type>", "<Type>sobe</Type>"},
     "Contexto",
     1,
     {"operatorsv.xml:37: error: \"sobe\" is not a word of an action and is skipped; "
      "did you mean \"SOBE\"?",
      "operatorsv.xml:38: error: operator \"Contexto\": the rule of line 31 is refused: "
      "0 action words for 1 target word; it never runs"},
     0,
     {"operatorsv.xml:37: warning: \"sobe\" is not a word of an action and is skipped; "
      "did you mean \"SOBE\"?",
      "operatorsv.xml:38: warning: operator \"Contexto\": the rule of line 31 is refused: "
      "0 action words for 1 target word; it never runs"}},
    {"TROCA in mixed letters",
     {"RUID=\"equivalence-lower-shorter\">", "<Type>TROCA</Type>", "<Type>Troca</Type>"},
     "General",
     1,
     {"operatorsv.xml:161: error: \"Troca\" is not a word of an action and is skipped; "
      "did you mean \"TROCA\"?",
      "operatorsv.xml:166: error: operator \"Redundancy\": the rule of line 154 is "
      "refused: 1 action word for 2 target words; it never runs"},
     0,
     {"operatorsv.xml:161: warning: \"Troca\" is not a word of an action and is skipped; "
      "did you mean \"TROCA\"?",
      "operatorsv.xml:166: warning: operator \"Redundancy\": the rule of line 154 "
      "is refused: 1 action word for 2 target words; it never runs"}},
    {"a direction written out in full",
     {"OID=\"Evolucao_Temporal\">", "<Direction>None</Direction>",
      "<Direction>Esquerda</Direction>"},
     "Evolucao_Temporal",
     1,
     {"operatorsv.xml:110: warning: operator \"Evolucao_Temporal\" has no rule to "
      "run, so it changes nothing",
      "operatorsv.xml:113: error: \"Esquerda\" is not a word of a condition and is "
      "skipped; did you mean \"Esq\"?",
      "operatorsv.xml:118: error: operator \"Evolucao_Temporal\": the rule of line "
      "111 is refused: 0 direction words for 1 relation name; it never runs"},
     2,
     {"operatorsv.xml:110: error: operator \"Evolucao_Temporal\" has no rule that "
      "can run: the rule of line 111 is refused: 0 direction words for 1 relation "
      "name; a run with it would give the general summary; correct the file "
      "(tessela-check names each problem with its fix) or choose another operator; "
      "no cluster is processed"}},
    {"a direction in small letters",
     {"OID=\"Evolucao_Temporal\">", "<Direction>None</Direction>", "<Direction>esq</Direction>"},
     "Evolucao_Temporal",
     1,
     {"operatorsv.xml:110: warning: operator \"Evolucao_Temporal\" has no rule to "
      "run, so it changes nothing",
      "operatorsv.xml:113: error: \"esq\" is not a word of a condition and is skipped; "
      "did you mean \"Esq\"?",
      "operatorsv.xml:118: error: operator \"Evolucao_Temporal\": the rule of line "
      "111 is refused: 0 direction words for 1 relation name; it never runs"},
     2,
     {"operatorsv.xml:110: error: operator \"Evolucao_Temporal\" has no rule that "
      "can run: the rule of line 111 is refused: 0 direction words for 1 relation "
      "name; a run with it would give the general summary; correct the file "
      "(tessela-check names each problem with its fix) or choose another operator; "
      "no cluster is processed"}},
    {"a relation in small letters",
     {"OID=\"Autoria\">", "<Relation>Attribution</Relation>", "<Relation>attribution</Relation>"},
     "Autoria",
     1,
     {"operatorsv.xml:78: error: \"attribution\" is not a word of a condition and "
      "is skipped; did you mean \"Attribution\"?",
      "operatorsv.xml:82: error: operator \"Autoria\": the rule of line 75 is refused: "
      "1 direction word for 0 relation names; it never runs"},
     0,
     {"operatorsv.xml:78: warning: \"attribution\" is not a word of a condition and "
      "is skipped; did you mean \"Attribution\"?",
      "operatorsv.xml:82: warning: operator \"Autoria\": the rule of line 75 is refused: "
      "1 direction word for 0 relation names; it never runs"}},
    {"a rule element in small letters is never closed",
     {"OID=\"Autoria\">",
      "    <Rule RUID=\"2\">\n"
      "      <Condition CID=\"1\">\n"
      "        <Direction>None</Direction>\n"
      "        <Relation>Citation</Relation>\n"
      "      </Condition>\n"
      "      <Action AID=\"1\">\n"
      "        <Type>SOBE</Type>\n"
      "        <Target>None</Target>\n"
      "      </Action>\n"
      "    </Rule>",
      "    <rule RUID=\"2\">\n"
      "      <Condition CID=\"1\">\n"
      "        <Direction>None</Direction>\n"
      "        <Relation>Citation</Relation>\n"
      "      </Condition>\n"
      "      <Action AID=\"1\">\n"
      "        <Type>SOBE</Type>\n"
      "        <Target>None</Target>\n"
      "      </Action>\n"
      "    </rule>"},
     "Autoria",
     1,
     {"operatorsv.xml:85: error: <rule> is not <Rule>: end tags are compared with "
      "their letter case, so none closes the rule begun here and it is lost; write "
      "<Rule RUID=\"...\"> ... </Rule>"},
     0,
     {"operatorsv.xml:85: warning: <rule> is not <Rule>: end tags are compared with "
      "their letter case, so none closes the rule begun here and it is lost; write "
      "<Rule RUID=\"...\"> ... </Rule>"}},
    {"a word with a line break in it",
     {"OID=\"Contradicao\">", "<Type>SOBE</Type>", "<Type>SO&#10;BE</Type>"},
     "Contradicao",
     1,
     {"operatorsv.xml:56: warning: operator \"Contradicao\" has no rule to run, so "
      "it changes nothing",
      "operatorsv.xml:63: error: \"SO\\nBE\" is not a word of an action and is skipped; "
      "did you mean \"SOBE\"?",
      "operatorsv.xml:64: error: operator \"Contradicao\": the rule of line 57 is "
      "refused: 0 action words for 1 target word; it never runs"},
     2,
     {"operatorsv.xml:56: error: operator \"Contradicao\" has no rule that can run: "
      "the rule of line 57 is refused: 0 action words for 1 target word; a run with "
      "it would give the general summary; correct the file (tessela-check names each "
      "problem with its fix) or choose another operator; no cluster is processed"}},
    {"a rule with no action",
     {"OID=\"Contradicao\">",
      "      <Action AID=\"1\">\n"
      "        <Type>SOBE</Type>\n"
      "        <Target>None</Target>\n"
      "      </Action>\n",
      ""},
     "Contradicao",
     1,
     {"operatorsv.xml:56: warning: operator \"Contradicao\" has no rule that can run: "
      "the rule of line 57 has no action; a run with it would give the general summary; a "
      "run that chooses it stops before any work",
      "operatorsv.xml:60: error: operator \"Contradicao\": the rule of line 57 has "
      "no action, so it changes nothing"},
     2,
     {"operatorsv.xml:56: error: operator \"Contradicao\" has no rule that can run: "
      "the rule of line 57 has no action; a run with it would give the general "
      "summary; correct the file (tessela-check names each problem with its fix) or "
      "choose another operator; no cluster is processed"}},
    {"a word a few letters from an action word",
     {"OID=\"Contradicao\">", "<Type>SOBE</Type>", "<Type>Sube</Type>"},
     "Contradicao",
     1,
     {"operatorsv.xml:56: warning: operator \"Contradicao\" has no rule to run, so "
      "it changes nothing",
      "operatorsv.xml:63: error: \"Sube\" is not a word of an action and is skipped; "
      "did you mean \"SOBE\"?",
      "operatorsv.xml:64: error: operator \"Contradicao\": the rule of line 57 is "
      "refused: 0 action words for 1 target word; it never runs"},
     2,
     {"operatorsv.xml:56: error: operator \"Contradicao\" has no rule that can run: "
      "the rule of line 57 is refused: 0 action words for 1 target word; a run with "
      "it would give the general summary; correct the file (tessela-check names each "
      "problem with its fix) or choose another operator; no cluster is processed"}},
    {"a word near no word of its group",
     {"OID=\"Contradicao\">", "<Type>SOBE</Type>", "<Type>Levanta</Type>"},
     "Contradicao",
     1,
     {"operatorsv.xml:56: warning: operator \"Contradicao\" has no rule to run, so "
      "it changes nothing",
      "operatorsv.xml:63: error: \"Levanta\" is not a word of an action and is skipped; "
      "an action is SOME, SOBE or TROCA, then a target (1, 2 or None)",
      "operatorsv.xml:64: error: operator \"Contradicao\": the rule of line 57 is "
      "refused: 0 action words for 1 target word; it never runs"},
     2,
     {"operatorsv.xml:56: error: operator \"Contradicao\" has no rule that can run: "
      "the rule of line 57 is refused: 0 action words for 1 target word; a run with "
      "it would give the general summary; correct the file (tessela-check names each "
      "problem with its fix) or choose another operator; no cluster is processed"}},

};

// Each row gets a new folder, so nothing written for one mistake can reach the next. The lists are
// compared whole: a line that is missing, extra, out of order or printed twice fails the row.
TEST(OperatorMistakes, EachIsFoundWithItsLineAndFixAndToldToARunOnce) {
  for (const Mistake& m : kMistakes) {
    SCOPED_TRACE(m.what);
    DemoFolder demo;
    // Takes the place of the demo's own operator file, so the tests do not depend on the operators
    // the demo has at present.
    test::write_file(demo.file("operatorsv.xml"), edited(m.edit));
    const test::RunResult check = demo.run("tessela-check", {});
    EXPECT_EQ(check.status, m.check_status);
    // The checker's findings are its result and go to stdout; stderr stays empty even when the
    // status is 1.
    EXPECT_EQ(check.err, "");
    // The summary begins at "General:", so what stands before it are the findings. If that word is
    // not there, find gives npos and substr takes the whole output, as it must for the file that
    // is not well formed if no summary follows its error.
    std::vector<std::string> found = lines_of(check.out.substr(0, check.out.find("General:")));
    EXPECT_EQ(found, m.found);
    // Two clusters are asked for on purpose: a message given once for each cluster, and not once
    // for the run, would then appear twice in told.
    const test::RunResult batch =
        demo.run("tessela-batch",
                 {"--first", "1", "--last", "2", "--operator", m.run_operator, "--output", "run"});
    EXPECT_EQ(batch.status, m.batch_status);
    std::vector<std::string> told;
    for (const std::string& line : lines_of(batch.err)) {
      // Matches only at the start of the line. It has to stop the test, because the next line cuts
      // a fixed number of characters that would be something else without this prefix.
      ASSERT_EQ(line.rfind("tessela-batch: ", 0), 0u) << line;
      // 15 is the length of "tessela-batch: ", with its colon and space.
      told.push_back(line.substr(15));
    }
    EXPECT_EQ(told, m.told);
  }
}

// A name with accents reads the same in the message of every program that
// reads the file: in UTF-8, escaped the one way every message is.
TEST(OperatorMistakes, EveryProgramShowsAnAccentedNameInUtf8) {
  // One file and three programs. The mistake is the word near no other word of its group, which
  // gets the only rule of the renamed operator refused, so its name has to appear in a message.
  DemoFolder demo;
  std::string text = edited({"OID=\"Contradicao\">", "<Type>SOBE</Type>", "<Type>Levanta</Type>"});
  const std::string plain = "OID=\"Contradicao\"";
  // C3 A7 and C3 A3 are one accented letter each in UTF-8. The letter o after the last escape is
  // no hexadecimal digit, so the literal need not be cut there. If the plain name were not found,
  // replace would throw.
  text.replace(text.find(plain), plain.size(), "OID=\"Contradi\xC3\xA7\xC3\xA3o\"");
  test::write_file(demo.file("operatorsv.xml"), text);
  // The part that is the same in all three programs. What differs is in front of it: the checker
  // gives no program name and says error, the other two give their name and say warning.
  const std::string refused =
      "operator \"Contradi\xC3\xA7\xC3\xA3o\": the rule of line 57 is refused: 0 action words "
      "for 1 target word; it never runs\n";
  struct Case {
    const char* program;
    std::vector<std::string> args;
    const char* input;
    // Chooses the stream to search: the checker reports on stdout, the other two on stderr.
    bool on_stdout;
    std::string line;
  };
  // The batch run names no operator, so the refused rule is only a warning. With this operator
  // chosen the run would stop with an error on the operator's own line, as the table above shows,
  // and the message looked for here would not be the one given.
  const Case cases[] = {
      {"tessela-check", {}, "", true, "operatorsv.xml:64: error: " + refused},
      {"tessela-batch",
       {"--first", "1"},
       "",
       false,
       "tessela-batch: operatorsv.xml:64: warning: " + refused},
      {"tessela", {}, "1\n0\n", false, "tessela: operatorsv.xml:64: warning: " + refused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    // The exit status is left out of this test, which is about how the name is shown; a failure
    // prints the whole stream.
    const test::RunResult r = test::run_program(c.program, c.args, c.input, demo.path());
    const std::string& shown = c.on_stdout ? r.out : r.err;
    EXPECT_NE(shown.find("\n" + c.line), std::string::npos) << shown;
    // A byte written out as a backslash, x and its digits would mean that the name was escaped as
    // raw bytes and not shown as letters.
    EXPECT_EQ(shown.find("\\x"), std::string::npos) << shown;
  }
}

// Names and words are shown as UTF-8, control characters written out: the
// checker's output is for a terminal and an editor.
TEST(OperatorMistakes, TheCheckerShowsNamesInUtf8) {
  // Here the name is all that changes and no mistake is planted, so the name is looked for in the
  // checker's summary and not in a finding.
  DemoFolder demo;
  // The anchor is the start of the first operator; the search goes on from there to the name
  // wherever it stands in the file.
  test::write_file(demo.file("operatorsv.xml"), edited({"<OperatorID", "OID=\"Contradicao\"",
                                                        "OID=\"Contradi\xC3\xA7\xC3\xA3o\""}));
  const test::RunResult check = demo.run("tessela-check", {});
  // 0 shows that accents in a name are no finding in themselves.
  EXPECT_EQ(check.status, 0);
  // The newlines at both ends ask for the whole line, so a longer or altered name does not pass.
  EXPECT_NE(check.out.find("\nContradi\xC3\xA7\xC3\xA3o: 1 rule, in the menu\n"), std::string::npos)
      << check.out;
}

// Before any work: nothing is written, neither the corpus's files nor the
// run's folder, and the file and line are named.
TEST(OperatorFile, OneThatCannotBeReadWholeStopsTheRunBeforeAnyWork) {
  struct Case {
    const char* what;
    // Whether an operator file is written at all; false leaves the folder without one.
    bool present;
    // The whole of stderr, not a part of it, so the run may say nothing else before it stops.
    std::string err;
  };
  // The two forms of a message differ here: a broken file has a line to name, while a missing one
  // has none, so its name moves into the message's words. The system's reason is taken from
  // test::reason(ENOENT) and not written out, since its wording belongs to the platform.
  const Case cases[] = {
      {"not well formed", true,
       "tessela-batch: operatorsv.xml:" + xml_error(kMissingEndTag) +
           "; no cluster is processed\n"},
      {"missing", false,
       "tessela-batch: error: 'operatorsv.xml': cannot open: " + test::reason(ENOENT) +
           "; copy the demo's to begin with (tessela-batch --demo demo && cp demo/operatorsv.xml "
           ".), or "
           "name another with --operator-file; no cluster is processed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DemoFolder demo;
    // The demo's own file goes in both cases; only the first case then gets the broken one in its
    // place.
    fs::remove(demo.file("operatorsv.xml"));
    if (c.present) {
      test::write_file(demo.file("operatorsv.xml"), edited(kMissingEndTag));
    }
    // A range, all clusters with an operator and a folder of their own, and a re-ranking have to
    // be stopped alike. They share one folder, so the checks after the loop cover all three. The
    // first list names its type because the compiler cannot deduce the element type from bare
    // braces; the others follow it.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--first", "1", "--last", "4"},
          {"--all", "--operator", "Contexto", "--output", "run", "--explain"},
          {"--first", "1", "--rerank"}}) {
      const test::RunResult r = demo.run("tessela-batch", args);
      EXPECT_EQ(r.status, 2);
      // Stopping before any work also means that nothing is reported as done on stdout.
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, c.err);
    }
    // Only the second set of options names this folder. The two files below would belong to the
    // working folder and the corpus, and the copied demo does not bring them in, so finding one
    // would mean that a run had written it.
    EXPECT_FALSE(test::exists(demo.file("run")));
    EXPECT_FALSE(test::exists(demo.file("xrel.txt")));
    EXPECT_FALSE(test::exists(demo.file("corpus/Lumenar 3.0/C1/Ranque_Inicial.txt")));
  }
}

// A chosen operator that can change nothing would give the general summary
// under its name: tessela-batch refuses it before any work (status 2) and
// so does the console once it is chosen (status 1), saying why for each of
// its rules; the other operators of the file still run.
TEST(OperatorFile, AChosenOperatorNoneOfWhoseRulesCanRunStopsTheRunBeforeAnyWork) {
  // A condition with one direction and one relation, which is accepted and can hold. In rules
  // built with it the action alone is the reason why they cannot run, and the two sound operators
  // use it too.
  const std::string linked =
      "<Condition CID=\"1\"><Direction>None</Direction><Relation>Follow-up</Relation></Condition>";
  // An action with both its words, kind and target, so their counts agree. A row that needs a
  // count that does not agree writes its action out in full.
  auto act = [](const std::string& kind, const std::string& target) {
    return "<Action AID=\"1\"><Type>" + kind + "</Type><Target>" + target + "</Target></Action>";
  };
  struct Case {
    const char* what;
    std::string rules;  // from line 4
    // What follows "has no rule that can run: " in the message: one reason for each rule, in the
    // order of the file, joined by semicolons.
    std::string why;
  };
  // A rule can be lost in different ways, and each has its own words. The second row has three:
  // SOME without a target counts 1 action word for 0 target words and is refused; SOME None is
  // accepted but does nothing; Esq with Overlap is a condition that never holds. An operator with
  // no rule at all is stopped in the same way.
  const Case cases[] = {
      {"its one rule refused",
       "<Rule RUID=\"1\"><Condition CID=\"1\"><Direction>None</Direction></Condition>" +
           act("SOBE", "None") + "</Rule>",
       "the rule of line 4 is refused: 1 direction word for 0 relation names"},
      {"each rule refused, removing nothing or never holding",
       "<Rule RUID=\"1\">" + linked + "<Action AID=\"1\"><Type>SOME</Type></Action></Rule>\n" +
           "<Rule RUID=\"2\">" + linked + act("SOME", "None") + "</Rule>\n" +
           "<Rule RUID=\"3\"><Condition CID=\"1\"><Direction>Esq</Direction><Relation>Overlap" +
           "</Relation></Condition>" + act("SOBE", "None") + "</Rule>",
       "the rule of line 4 is refused: 1 action word for 0 target words; the rule of line 5 "
       "has no action that does anything (a SOME None does not); the rule of line 6 has a "
       "condition that never holds"},
      {"its rule written as an empty-element tag", "<Rule RUID=\"1\"/>",
       "the rule of line 4 is written as an empty-element tag"},
      {"no rule at all", "", "it has none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DemoFolder demo;
    test::write_file(demo.file("operatorsv.xml"),
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Operators>\n"
                     "<OperatorID OID=\"Parado\">\n" +
                         c.rules + "\n</OperatorID>\n<OperatorID OID=\"Redundancy\"><Rule " +
                         "RUID=\"1\">" + linked + act("SOME", "2") +
                         "</Rule></OperatorID>\n<OperatorID OID=\"Recente\"><Rule RUID=\"1\">" +
                         linked + act("SOBE", "None") + "</Rule></OperatorID>\n</Operators>\n");
    // Shared by both programs up to its last semicolon; each then adds its own ending, about
    // clusters or about the summary.
    const std::string line = ": error: operator \"Parado\" has no rule that can run: " + c.why +
                             "; a run with it would give the general summary; correct the file "
                             "(tessela-check names each problem with its fix) or choose another "
                             "operator; ";
    const std::string batch_error =
        "tessela-batch: operatorsv.xml:3" + line + "no cluster is processed\n";
    // The sound operator is named first, yet nothing may be done for it: one choice that cannot
    // run stops the whole run.
    const test::RunResult batch = demo.run(
        "tessela-batch",
        {"--first", "1", "--operator", "Recente", "--operator", "Parado", "--output", "run"});
    EXPECT_EQ(batch.status, 2);
    EXPECT_EQ(batch.out, "");
    EXPECT_EQ(batch.err, batch_error);
    // The console needs its choices on standard input, which DemoFolder::run leaves empty. Unlike
    // tessela-batch it ends with status 1.
    const test::RunResult console = test::run_program("tessela", {}, "1 0\n", demo.path());
    EXPECT_EQ(console.status, 1);
    const std::string console_error = "tessela: operatorsv.xml:3" + line + "no summary is made\n";
    // Sizes are unsigned: with a shorter stderr the subtraction below would wrap to a huge
    // position and substr would throw, so the test stops here first.
    ASSERT_GE(console.err.size(), console_error.size());
    // Only the end is compared, because the console may write other lines on stderr before the
    // choice is made; the error has to be the last thing it says.
    EXPECT_EQ(console.err.substr(console.err.size() - console_error.size()), console_error);
    // Checked after both programs have run in the same folder, so neither may have written
    // anything. The run that follows does write there, which is why it has to come last.
    EXPECT_FALSE(test::exists(demo.file("run")));
    EXPECT_FALSE(test::exists(demo.file("xrel.txt")));
    EXPECT_FALSE(test::exists(demo.file("corpus/Lumenar 3.0/C1/Ranque_Inicial.txt")));
    // The file's other preference runs.
    EXPECT_EQ(
        demo.run("tessela-batch", {"--first", "1", "--operator", "Recente", "--output", "run"})
            .status,
        0);
  }
}

// A draft beside the working file: tried without touching it, checked
// under the same option, and named in the run's record with its SHA-256.
TEST(OperatorFile, ADraftIsTriedWithOperatorFileAndRecordedInTheRunsRecord) {
  DemoFolder demo;
  // The working file is broken: a run with the draft never reads it.
  test::write_file(demo.file("operatorsv.xml"), "<Operators>\n");
  // Changes one relation of "Contexto" and nothing else, so the draft is as well formed as the
  // fixture and its operator keeps its name. A different result can then come only from the file
  // that was read.
  const std::string draft =
      edited({"OID=\"Contexto\">", "<Relation>Historical-background</Relation>",
              "<Relation>Follow-up</Relation>"});
  test::write_file(demo.file("drafts/contexto.xml"), draft);
  // The working file is broken at this point, so status 0 already shows that the checker read the
  // draft in its place.
  const test::RunResult check =
      demo.run("tessela-check", {"--operator-file", "drafts/contexto.xml"});
  EXPECT_EQ(check.status, 0);
  // The output has to speak of the draft by its own name; the usual name anywhere in it would send
  // the reader to the wrong file.
  EXPECT_EQ(check.out.find("operatorsv.xml"), std::string::npos) << check.out;
  const test::RunResult run =
      demo.run("tessela-batch", {"--first", "1", "--operator", "Contexto", "--operator-file",
                                 "drafts/contexto.xml", "--output", "runs/draft"});
  // Stops the test if the run failed, since the record and the ranking read below would then not
  // be there; stderr is printed to say why.
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string record = test::read_file(demo.file("runs/draft/run.json"));
  // The path is recorded as it was given, relative to the working folder. The digest is worked out
  // here from the text in memory, so it agrees only if the program hashed the very bytes of the
  // draft. The two entries are looked for as one text, so their order, the newline and the two
  // spaces between them count.
  EXPECT_NE(record.find("\"operator_file\": \"drafts/contexto.xml\",\n"
                        "  \"operator_file_sha256\": \"" +
                        tessela::sha256_hex(draft) + "\""),
            std::string::npos)
      << record;
  // The draft's rule is what ran: the same run with the file it was made
  // from differs.
  test::write_file(demo.file("operatorsv.xml"), kSeveralOperators);
  // Has the same cluster and the same operator name, without --operator-file and with another
  // output folder, so that the first run's files are kept for the comparison.
  ASSERT_EQ(
      demo.run("tessela-batch", {"--first", "1", "--operator", "Contexto", "--output", "runs/demo"})
          .status,
      0);
  // If the draft had been recorded but the working file's rules applied, or if the edit had
  // changed nothing, the two rankings would be the same.
  EXPECT_NE(test::read_file(demo.file("runs/draft/C1/Ranque_Final.txt")),
            test::read_file(demo.file("runs/demo/C1/Ranque_Final.txt")));
}

}  // namespace
