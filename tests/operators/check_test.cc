/*
 * Checks what the author of an operator file is told about its mistakes. Each sample is written to
 * a temporary directory and read by load_operators_for_run, whose warnings collect in a
 * Diagnostics, by check_operator_file, whose CheckReport grades problems as errors, warnings or
 * notes and sums up the operators, or by both. The two tables are compared with the whole text of
 * both readers, so wording, line, order and severity all count. Later tests lay out a small
 * corpus, gather its relation names with read_corpus_relation_types and pass them to the checker
 * through CheckOptions, so that conditions can be held against the annotations.
 */
#include "operators/check.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>
#include <vector>

#include "operators/loader.h"
#include "test_util.h"

namespace {

using namespace tessela;

// One rule that is right in every way; it keeps a file's last operator
// from being the question.
const char kRedundancy[] =
    "<OperatorID OID=\"Redundancy\"><Rule RUID=\"1\"><C CID=\"1\"><D>None</D><R>Identity</R>"
    "</C><A AID=\"1\"><T>SOME</T><T>2</T></A></Rule></OperatorID>";

// The body starts on line 3 and "Redundancy" follows it.
std::string document(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Operators>\n" + body + "\n" + kRedundancy +
         "\n</Operators>\n";
}

std::string checker_lines(const CheckReport& report) {
  std::string s;
  for (const CheckProblem& p : report.problems) s += format_problem(p) + "\n";
  return s;
}

std::string run_warnings(const std::string& path) {
  OperatorList list;
  Diagnostics diagnostics;
  (void)load_operators_for_run(path, list, diagnostics);
  // The status above is cast away because a damaged file makes the load fail, and the callers want
  // to know only what was written to diagnostics, which may then be empty.
  return diagnostics.text();
}

// One sample file with the complete text that either reader gives for it. Both texts are compared
// whole, so an entry must list each message, including those about consequences, such as an
// operator left without a usable rule.
struct MalformedCase {
  const char* what;
  std::string content;  // the whole file
  std::string run;      // what a run is told
  std::string checker;  // what tessela-check prints before its summary
};

// The start of a warning a run is told of line `line` of the operator file.
std::string run_at(int line) { return "operatorsv.xml:" + std::to_string(line) + ": warning: "; }

const MalformedCase kMalformed[] = {
    {"a misspelt relation refuses its rule",
     document("<OperatorID OID=\"Contradicao\">\n"
              "<Rule RUID=\"1\"><C CID=\"1\"><D>None</D><R>Contradicton</R></C>\n"
              "<X AID=\"1\"><A>SOBE</A><T>None</T></X></Rule>\n"
              "</OperatorID>"),
     run_at(4) +
         "\"Contradicton\" is not a word of a condition and is skipped; did you "
         "mean \"Contradiction\"?\n" +
         run_at(5) +
         "operator \"Contradicao\": the rule of line 4 is refused: 1 direction "
         "word for 0 relation names; it never runs\n",
     "operatorsv.xml:3: warning: operator \"Contradicao\" has no rule to run, so it changes "
     "nothing\n"
     "operatorsv.xml:4: error: \"Contradicton\" is not a word of a condition and is skipped; "
     "did you mean \"Contradiction\"?\n"
     "operatorsv.xml:5: error: operator \"Contradicao\": the rule of line 4 is refused: 1 "
     "direction word for 0 relation names; it never runs\n"},
    {"white space around a direction word",
     document("<OperatorID OID=\"A\"><Rule RUID=\"1\">\n"
              "<C CID=\"1\"><D> None</D><R>Overlap</R></C>\n"
              "<X AID=\"1\"><A>SOBE</A><T>None</T></X></Rule></OperatorID>"),
     run_at(4) +
         "\" None\" is not a word of a condition and is skipped; write \"None\" "
         "without the white space around it\n" +
         run_at(5) +
         "operator \"A\": the rule of line 3 is refused: 0 direction words for 1 "
         "relation name; it never runs\n",
     "operatorsv.xml:3: warning: operator \"A\" has no rule to run, so it changes nothing\n"
     "operatorsv.xml:4: error: \" None\" is not a word of a condition and is skipped; write "
     "\"None\" without the white space around it\n"
     "operatorsv.xml:5: error: operator \"A\": the rule of line 3 is refused: 0 direction "
     "words for 1 relation name; it never runs\n"},
    {"an action without its target",
     document("<OperatorID OID=\"A\">\n<Rule RUID=\"1\"><C CID=\"1\"><D>None</D><R>Overlap</R>"
              "</C><X AID=\"1\"><A>SOME</A></X></Rule>\n"
              "<Rule RUID=\"2\"><C CID=\"1\"><D>None</D><R>Overlap</R></C><X AID=\"1\"><A>SOBE"
              "</A><T>None</T></X></Rule></OperatorID>"),
     run_at(4) + "operator \"A\": the rule of line 4 is refused: 1 action word for 0 target "
                 "words; it never runs\n",
     "operatorsv.xml:4: error: operator \"A\": the rule of line 4 is refused: 1 action word "
     "for 0 target words; it never runs\n"},
    {"a rule without actions",
     document("<OperatorID OID=\"A\">\n<Rule RUID=\"1\"><C CID=\"1\">"
              "<D>Esq</D><R>Elaboration</R></C></Rule></OperatorID>"),
     run_at(4) + "operator \"A\": the rule of line 4 has no action, so it changes nothing\n",
     "operatorsv.xml:3: warning: operator \"A\" has no rule that can run: the rule of line 4 "
     "has no action; a run with it would give the general summary; a run that chooses it "
     "stops before any work\n"
     "operatorsv.xml:4: error: operator \"A\": the rule of line 4 has no action, so it changes "
     "nothing\n"},
    {"an OperatorID written as an empty-element tag",
     document("<OperatorID OID=\"Contexto\"/>\n<Rule RUID=\"1\"><C CID=\"1\"><D>None</D>"
              "<R>Elaboration</R></C><X AID=\"1\"><A>SOBE</A><T>None</T></X></Rule>"),
     run_at(3) +
         "OperatorID is written as an empty-element tag, so its operator is never listed; give "
         "it an end tag\n",
     "operatorsv.xml:3: error: OperatorID is written as an empty-element tag, so its "
     "operator is never listed; give it an end tag\n"},
    {"a Rule written as an empty-element tag",
     document("<OperatorID OID=\"A\"><Rule RUID=\"1\"/>\n<C CID=\"1\"><D>None</D><R>Overlap</R>"
              "</C><X AID=\"1\"><A>SOBE</A><T>None</T></X></OperatorID>"),
     run_at(3) +
         "Rule is written as an empty-element tag, so its rule is lost; give it an end tag\n",
     "operatorsv.xml:3: error: Rule is written as an empty-element tag, so its rule is lost; "
     "give it an end tag\n"
     "operatorsv.xml:3: warning: operator \"A\" has no rule to run, so it changes nothing\n"},
    {"a second OID before the end tag",
     document("<OperatorID OID=\"A\">\n<Name OID=\"B\"/><Rule RUID=\"1\"><C CID=\"1\">"
              "<D>None</D><R>Overlap</R></C><X AID=\"1\"><A>SOBE</A><T>None</T></X></Rule>"
              "</OperatorID>"),
     "",
     "operatorsv.xml:4: warning: this OID discards operator \"A\" (line 3), which has not "
     "reached its end tag\n"},
    {"a second RUID before the end tag",
     document("<OperatorID OID=\"A\"><Rule RUID=\"1\"><C CID=\"1\"><D>None</D><R>Overlap</R></C>"
              "\n<Rule RUID=\"2\"><C CID=\"1\"><D>None</D><R>Overlap</R></C><X AID=\"1\"><A>"
              "SOBE</A><T>None</T></X></Rule></Rule></OperatorID>"),
     "",
     "operatorsv.xml:4: warning: this RUID discards the rule of line 3, which has not reached "
     "its end tag\n"},
    {"nested end tags list one operator twice",
     document("<OperatorID OID=\"A\">\n<OperatorID><Rule RUID=\"1\"><C CID=\"1\"><D>None</D>"
              "<R>Overlap</R></C><X AID=\"1\"><A>SOBE</A><T>None</T></X></Rule>"
              "</OperatorID></OperatorID>"),
     "",
     "operatorsv.xml:3: warning: operator \"A\" is listed twice, by two OperatorID end tags: the "
     "menu shows it twice\n"},
    {"what the operators themselves would do",
     "<?xml version=\"1.0\"?>\n<Operators>\n"
     "<OperatorID OID=\"General\"><Rule RUID=\"1\"><C CID=\"1\"><D>None</D><R>Overlap</R></C>"
     "<X AID=\"1\"><A>SOBE</A><T>None</T></X></Rule></OperatorID>\n"
     "<OperatorID OID=\"Vazio\"></OperatorID>\n"
     "<OperatorID OID=\"General\"></OperatorID>\n"
     "<OperatorID OID=\"Vazio\"></OperatorID>\n"
     "</Operators>\n",
     "",
     "operatorsv.xml:2: warning: no operator is named \"Redundancy\", so no run removes "
     "redundant sentences\n"
     "operatorsv.xml:3: warning: operator \"General\" stands for the general summary, which no "
     "rule changes: its rule never runs\n"
     "operatorsv.xml:4: warning: operator \"Vazio\" has no rule to run, so it changes nothing\n"
     "operatorsv.xml:5: warning: operator \"General\" is defined again (first at line 3): the "
     "menu shows both, and either gives the general summary\n"
     "operatorsv.xml:6: warning: operator \"Vazio\" has no rule to run, so it changes nothing\n"
     "operatorsv.xml:6: warning: operator \"Vazio\" is defined again (first at line 4): the menu "
     "shows both, and choosing either runs the rules of both\n"},
    {"two Redundancy operators, one of them empty",
     document("<OperatorID OID=\"Redundancy\"></OperatorID>"), "",
     "operatorsv.xml:3: warning: operator \"Redundancy\" has no rule to run, so it changes "
     "nothing\n"
     "operatorsv.xml:4: warning: operator \"Redundancy\" is defined again (first at line 3): "
     "both run after every preference\n"},
};

// A condition on (direction, relation) and an action (kind, target), each
// on a line of its own.
std::string condition(const std::string& direction, const std::string& relation) {
  // The arguments go into the XML as they stand, so a direction that does not suit the relation
  // reaches the readers unchanged. The newline at the end gives each condition one line, and the
  // line numbers expected below rest on that.
  return "<C CID=\"1\"><D>" + direction + "</D><R>" + relation + "</R></C>\n";
}
// An action is known by its AID attribute and not by the element's name: kRedundancy writes its
// action as an A element with two T children, and both forms yield an action word followed by a
// target word.
std::string action(const std::string& kind, const std::string& target) {
  return "<X AID=\"1\"><A>" + kind + "</A><T>" + target + "</T></X>\n";
}
// Operator "A" on line 3 with one rule, its RUID on line 3 too: body's
// first line is line 4.
std::string one_rule(const std::string& body) {
  return document("<OperatorID OID=\"A\"><Rule RUID=\"1\">\n" + body + "</Rule></OperatorID>");
}
// A condition that is right, so that only the actions of a sample are in question. It has to be
// defined above kNamedMistakes, whose entries are built from it at start-up: objects of one source
// file are initialised in the order they are defined.
const std::string kLinked = condition("None", "Elaboration");

// What an author means and writes otherwise, each told with its line and
// the fix: to the checker, and to every run that reads the file.
const MalformedCase kNamedMistakes[] = {
    {"SOBE then TROCA: the TROCA meets the sentence below the moved one",
     one_rule(kLinked + action("SOBE", "None") + action("TROCA", "None")),
     run_at(6) +
         "this TROCA exchanges sentence 1 with the sentence just below sentence 2 once the SOBE "
         "of line 5 has moved it up, not sentence 1 with sentence 2; write the TROCA before the "
         "SOBE: sentence 2 then takes sentence 1's place and sentence 1 comes up just below it\n",
     "operatorsv.xml:6: error: this TROCA exchanges sentence 1 with the sentence just below "
     "sentence 2 once the SOBE of line 5 has moved it up, not sentence 1 with sentence 2; write "
     "the TROCA before the SOBE: sentence 2 then takes sentence 1's place and sentence 1 comes "
     "up just below it\n"},
    {"SOBE then SOME 2: another sentence is removed",
     one_rule(kLinked + action("SOBE", "None") + action("SOME", "2")),
     run_at(6) +
         "this SOME 2 removes the sentence just below sentence 2 once the SOBE of line 5 has "
         "moved it up, not sentence 2; write the SOME without the SOBE: a removed sentence "
         "leaves the summary wherever it stands\n",
     "operatorsv.xml:6: error: this SOME 2 removes the sentence just below sentence 2 once the "
     "SOBE of line 5 has moved it up, not sentence 2; write the SOME without the SOBE: a "
     "removed sentence leaves the summary wherever it stands\n"},
    {"SOBE then SOBE", one_rule(kLinked + action("SOBE", "None") + action("SOBE", "None")),
     run_at(6) +
         "this SOBE moves up the sentence just below sentence 2 once the SOBE of line 5 has "
         "moved it up, not sentence 2; one SOBE moves sentence 2 up: drop this one\n",
     "operatorsv.xml:6: error: this SOBE moves up the sentence just below sentence 2 once the "
     "SOBE of line 5 has moved it up, not sentence 2; one SOBE moves sentence 2 up: drop this "
     "one\n"},
    {"SOME 2 then TROCA", one_rule(kLinked + action("SOME", "2") + action("TROCA", "None")),
     run_at(6) +
         "this TROCA exchanges sentence 1 with the sentence just below sentence 2, which the "
         "SOME of line 5 removed, not sentence 1 with sentence 2; write the TROCA before the "
         "SOME, whose target then still names the sentence it named\n",
     "operatorsv.xml:6: error: this TROCA exchanges sentence 1 with the sentence just below "
     "sentence 2, which the SOME of line 5 removed, not sentence 1 with sentence 2; write the "
     "TROCA before the SOME, whose target then still names the sentence it named\n"},
    {"SOME 1 twice", one_rule(kLinked + action("SOME", "1") + action("SOME", "1")),
     run_at(6) + "this SOME 1 removes the sentence just below sentence 1, which the SOME of line 5 "
                 "removed, not sentence 1; one SOME removes one sentence: drop this one\n",
     "operatorsv.xml:6: error: this SOME 1 removes the sentence just below sentence 1, which "
     "the SOME of line 5 removed, not sentence 1; one SOME removes one sentence: drop this "
     "one\n"},
    {"TROCA then SOBE moves sentence 1: a warning, it may be meant",
     one_rule(kLinked + action("TROCA", "None") + action("SOBE", "None")),
     run_at(6) +
         "this SOBE moves up sentence 1, which the TROCA of line 5 put in sentence 2's place: "
         "sentence 2 takes sentence 1's place and sentence 1 comes up just below it; for "
         "sentence 2 to come up just below sentence 1 instead, write the SOBE without the "
         "TROCA\n",
     "operatorsv.xml:6: warning: this SOBE moves up sentence 1, which the TROCA of line 5 put "
     "in sentence 2's place: sentence 2 takes sentence 1's place and sentence 1 comes up just "
     "below it; for sentence 2 to come up just below sentence 1 instead, write the SOBE "
     "without the TROCA\n"},
    {"two TROCAs, then SOME 1: the targets stay exchanged, the sentences do not",
     one_rule(kLinked + action("TROCA", "None") + action("TROCA", "None") + action("SOME", "1")),
     run_at(6) +
         "this TROCA puts the two sentences back in their places, undoing the TROCA of line 5; "
         "write one TROCA, or none\n" +
         run_at(7) +
         "this SOME 1 removes sentence 2, not sentence 1: after a TROCA the targets of SOME "
         "follow the sentences, and the TROCA of line 6 has put the sentences back; keep one "
         "TROCA\n",
     "operatorsv.xml:6: warning: this TROCA puts the two sentences back in their places, "
     "undoing the TROCA of line 5; write one TROCA, or none\n"
     "operatorsv.xml:7: error: this SOME 1 removes sentence 2, not sentence 1: after a TROCA "
     "the targets of SOME follow the sentences, and the TROCA of line 6 has put the sentences "
     "back; keep one TROCA\n"},
    {"TROCA then SOME 1 or SOME 2 is what it seems",
     document("<OperatorID OID=\"A\">\n<Rule RUID=\"1\">" + kLinked + action("TROCA", "None") +
              action("SOME", "1") + "</Rule>\n<Rule RUID=\"2\">" + kLinked +
              action("TROCA", "None") + action("SOME", "2") + "</Rule>\n<Rule RUID=\"3\">" +
              kLinked + action("SOME", "2") + action("SOME", "1") + "</Rule></OperatorID>"),
     "", ""},
    {"SOME None removes nothing",
     one_rule(kLinked + action("SOME", "None") + action("SOBE", "None")),
     run_at(5) +
         "SOME with the target None removes nothing (None is the target of SOBE and TROCA, which "
         "read none); write 1 to remove sentence 1, the higher, or 2 to remove sentence 2\n",
     "operatorsv.xml:5: error: SOME with the target None removes nothing (None is the target of "
     "SOBE and TROCA, which read none); write 1 to remove sentence 1, the higher, or 2 to "
     "remove sentence 2\n"},
    {"Esq or Dir on a relation that is always undirected",
     one_rule(condition("Esq", "Overlap") + condition("Dir", "Contradiction") +
              condition("Dir", "Identity") + condition("None", "Equivalence") +
              condition("Dir", "Elaboration") + action("SOBE", "None")),
     run_at(4) +
         "\"Esq\" never holds for Overlap, which is undirected (neither sentence is its source "
         "or its target), so this condition never holds and its rule never fires; write None\n" +
         run_at(5) +
         "\"Dir\" never holds for Contradiction, which is undirected (neither sentence is its "
         "source or its target), so this condition never holds and its rule never fires; write "
         "None\n" +
         run_at(6) +
         "\"Dir\" never holds for Identity, which is undirected (neither sentence is its source "
         "or its target), so this condition never holds and its rule never fires; write None\n",
     "operatorsv.xml:3: warning: operator \"A\" has no rule that can run: the rule of line 3 "
     "has a condition that never holds; a run with it would give the general summary; a run that "
     "chooses it stops before any work\n"
     "operatorsv.xml:4: error: \"Esq\" never holds for Overlap, which is undirected (neither "
     "sentence is its source or its target), so this condition never holds and its rule never "
     "fires; write None\n"
     "operatorsv.xml:5: error: \"Dir\" never holds for Contradiction, which is undirected "
     "(neither sentence is its source or its target), so this condition never holds and its "
     "rule never fires; write None\n"
     "operatorsv.xml:6: error: \"Dir\" never holds for Identity, which is undirected (neither "
     "sentence is its source or its target), so this condition never holds and its rule never "
     "fires; write None\n"},
    {"two rules of one operator with one RUID; another operator may use it",
     document("<OperatorID OID=\"A\">\n<Rule RUID=\"x\">" + kLinked + action("SOBE", "None") +
              "</Rule>\n<Rule RUID=\"x\">" + kLinked + action("SOBE", "None") +
              "</Rule></OperatorID>\n<OperatorID OID=\"B\"><Rule RUID=\"x\">" + kLinked +
              action("SOBE", "None") + "</Rule></OperatorID>"),
     run_at(7) +
         "RUID \"x\" is the RUID of the rule of line 4 of operator \"A\" too: Explicacao.txt "
         "names a rule by its RUID, so give each rule of an operator a RUID of its own\n",
     "operatorsv.xml:7: warning: RUID \"x\" is the RUID of the rule of line 4 of operator \"A\" "
     "too: Explicacao.txt names a rule by its RUID, so give each rule of an operator a RUID of "
     "its own\n"},
    {"Redundancy spelt otherwise, in letter case or by a few letters",
     document("<OperatorID OID=\"redundancy\"></OperatorID>\n"
              "<OperatorID OID=\"Redundancia\"></OperatorID>\n"
              "<OperatorID OID=\"Redundant\"></OperatorID>\n"
              "<OperatorID OID=\"Repeticao\"></OperatorID>"),
     run_at(3) +
         "operator \"redundancy\" is not \"Redundancy\", the one name that runs after every "
         "preference: written so, it is a preference of the menu and runs only when chosen, and "
         "no run removes redundant sentences with it; write OID=\"Redundancy\" (a preference of "
         "its own takes a name unlike it)\n" +
         run_at(4) +
         "operator \"Redundancia\" is not \"Redundancy\", the one name that runs after every "
         "preference: written so, it is a preference of the menu and runs only when chosen, and "
         "no run removes redundant sentences with it; write OID=\"Redundancy\" (a preference of "
         "its own takes a name unlike it)\n" +
         run_at(5) +
         "operator \"Redundant\" is not \"Redundancy\", the one name that runs after every "
         "preference: written so, it is a preference of the menu and runs only when chosen, and "
         "no run removes redundant sentences with it; write OID=\"Redundancy\" (a preference of "
         "its own takes a name unlike it)\n",
     "operatorsv.xml:3: error: operator \"redundancy\" is not \"Redundancy\", the one name that "
     "runs after every preference: written so, it is a preference of the menu and runs only "
     "when chosen, and no run removes redundant sentences with it; write OID=\"Redundancy\" (a "
     "preference of its own takes a name unlike it)\n"
     "operatorsv.xml:3: warning: operator \"redundancy\" has no rule to run, so it changes "
     "nothing\n"
     "operatorsv.xml:4: error: operator \"Redundancia\" is not \"Redundancy\", the one name "
     "that runs after every preference: written so, it is a preference of the menu and runs "
     "only when chosen, and no run removes redundant sentences with it; write "
     "OID=\"Redundancy\" (a preference of its own takes a name unlike it)\n"
     "operatorsv.xml:4: warning: operator \"Redundancia\" has no rule to run, so it changes "
     "nothing\n"
     "operatorsv.xml:5: error: operator \"Redundant\" is not \"Redundancy\", the one name that "
     "runs after every preference: written so, it is a preference of the menu and runs only "
     "when chosen, and no run removes redundant sentences with it; write OID=\"Redundancy\" (a "
     "preference of its own takes a name unlike it)\n"
     "operatorsv.xml:5: warning: operator \"Redundant\" has no rule to run, so it changes "
     "nothing\n"
     "operatorsv.xml:6: warning: operator \"Repeticao\" has no rule to run, so it changes "
     "nothing\n"},
    {"a condition just after its own rule's end tag goes to that rule: no false 'no condition'",
     document("<OperatorID OID=\"A\"><Rule RUID=\"1\">\n" + action("SOBE", "None") + "</Rule>\n" +
              kLinked + "</OperatorID>"),
     run_at(6) +
         "a condition (CID) outside any rule: it stands after the end tag of the rule of line 3, "
         "which takes its words all the same; move it inside that rule, before its </Rule>, or "
         "into the rule it is meant for\n",
     "operatorsv.xml:6: error: a condition (CID) outside any rule: it stands after the end tag "
     "of the rule of line 3, which takes its words all the same; move it inside that rule, "
     "before its </Rule>, or into the rule it is meant for\n"},
    {"a description in a rule is a note for people, and no run hears of it",
     one_rule("<Description>Sobe a que elabora</Description>\n<Obs/>\n" + kLinked +
              action("SOBE", "None") + "<Comentario>SOBE</Comentario>\n"),
     run_at(8) +
         "\"SOBE\" (in <Comentario>) is in no condition, comparison or action, so it is dropped; "
         "a rule reads words only after a CID, RID or AID attribute, and tests only the "
         "relations of the two sentences and their word counts\n",
     "operatorsv.xml:4: note: <Description> in the rule of line 3 is read as a note for people: "
     "a rule reads words only after a CID, RID or AID attribute, so its text changes nothing\n"
     "operatorsv.xml:5: note: <Obs> in the rule of line 3 is read as a note for people: a rule "
     "reads words only after a CID, RID or AID attribute, so its text changes nothing\n"
     "operatorsv.xml:8: error: \"SOBE\" (in <Comentario>) is in no condition, comparison or "
     "action, so it is dropped; a rule reads words only after a CID, RID or AID attribute, and "
     "tests only the relations of the two sentences and their word counts\n"},
    {"a Latin-1 file that declares UTF-8 is named with the command that converts it",
     document("<OperatorID OID=\"Contradi\xE7\xE3o\"></OperatorID>"), "",
     "operatorsv.xml:3: error: the file is not UTF-8, the encoding its XML declaration names "
     "or, naming none, implies (bytes 0xE7 0xE3 0x6F 0x22): it is probably Latin-1 or "
     "Windows-1252; convert it with f='operatorsv.xml'; iconv -f WINDOWS-1252 -t UTF-8 \"$f\" > "
     "\"$f.utf8\" && mv \"$f.utf8\" \"$f\", or name its encoding in the declaration: <?xml "
     "version=\"1.0\" encoding=\"windows-1252\"?>\n"},
};

TEST(CheckOperatorFile, NamesWhatAnAuthorMeansAndWritesOtherwise) {
  for (const MalformedCase& c : kNamedMistakes) {
    SCOPED_TRACE(c.what);
    // dir is declared inside the loop, so each sample starts in a fresh directory and the file of
    // the one before cannot be read by mistake. The paths below are relative, so dir has to stay
    // alive until both readers are done.
    test::TempDir dir;
    test::write_file("operatorsv.xml", c.content);
    // The run's text is often the shorter one: the notes on Description and Obs, and the warnings
    // about an operator with no rule to run, appear only in the checker's. A Latin-1 file that
    // declares UTF-8 gives the run no warning at all, while the checker reports an error with the
    // offending bytes.
    EXPECT_EQ(run_warnings("operatorsv.xml"), c.run);
    // A comparison of whole texts also catches false alarms: the sample of TROCA followed by SOME
    // 1 or SOME 2 expects two empty strings, and a single stray message would fail it.
    EXPECT_EQ(checker_lines(check_operator_file("operatorsv.xml")), c.checker);
  }
}

// Here the run and the checker grade the same finding differently: what the run logs as a warning,
// such as a refused rule, is an error to the checker. Mistakes that leave the run silent, such as
// a second OID or two operators of one name, are warnings in the checker's text.
TEST(CheckOperatorFile, TellsARunAndTheCheckerWhatIsWrong) {
  for (const MalformedCase& c : kMalformed) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    test::write_file("operatorsv.xml", c.content);
    EXPECT_EQ(run_warnings("operatorsv.xml"), c.run);
    EXPECT_EQ(checker_lines(check_operator_file("operatorsv.xml")), c.checker);
  }
}

// What libxml2 says of the file reaches a run and the checker at its line,
// in libxml2's words: a lesser problem as a warning, a damaged file as an
// error for the checker alone (the run is told through the failure).
TEST(CheckOperatorFile, TellsLibxml2sAccountAtItsLine) {
  test::TempDir dir;
  const std::string prefix = document(
      "<OperatorID OID=\"A\"><Rule RUID=\"1\"><C CID=\"1\"><D>None</D><R>Overlap</R></C>"
      "<X AID=\"1\"><A>SOBE</A><T>None</T></X></Rule>\n<x:note/></OperatorID>");
  // The library's own words are fetched at run time rather than written out, so the test does not
  // depend on how the installed libxml2 phrases the problem.
  const std::string problem = test::xml_problem(prefix);
  // Without this check an empty text would turn the expected line into a bare prefix and hide that
  // the parser had reported nothing.
  ASSERT_FALSE(problem.empty());
  test::write_file("operatorsv.xml", prefix);
  EXPECT_EQ(run_warnings("operatorsv.xml"), run_at(4) + problem + "\n");
  EXPECT_EQ(checker_lines(check_operator_file("operatorsv.xml")),
            "operatorsv.xml:4: warning: " + problem + "\n");

  const std::string mismatched =
      "<?xml version=\"1.0\"?>\n<Operators>\n<OperatorID OID=\"A\"><Rule RUID=\"1\">\n"
      "</OperatorID>\n</Operators>\n";
  const Status failure = test::xml_failure(mismatched);
  ASSERT_EQ(failure.code(), StatusCode::kMalformed);
  EXPECT_EQ(failure.line(), 4);
  test::write_file("operatorsv.xml", mismatched);
  // run_warnings drops the status, and this shows that nothing is logged beside it: the failure is
  // the run's only word about a damaged file.
  EXPECT_EQ(run_warnings("operatorsv.xml"), "");
  // This file has no Redundancy operator and its operator A has no finished rule, yet the checker
  // reports the damage alone, without the warnings it gives for those in a file it can read to the
  // end.
  EXPECT_EQ(checker_lines(check_operator_file("operatorsv.xml")),
            "operatorsv.xml:4: error: " + failure.what() + "\n");
}

TEST(CheckOperatorFile, SummarizesEveryOperatorInFileOrder) {
  test::TempDir dir;
  // Three operators stand for three kinds of summary: General with no rules, Redundancy, and
  // Contexto with a good rule and a second one that has an action word but neither target nor
  // condition.
  test::write_file(
      "ops.xml",
      "<?xml version=\"1.0\"?>\n<Operators>\n<OperatorID OID=\"General\"></OperatorID>\n" +
          std::string(kRedundancy) +
          "\n<OperatorID OID=\"Contexto\"><Rule RUID=\"1\"><C CID=\"1\"><D>None</D><R>"
          "Elaboration</R></C><X AID=\"1\"><A>SOBE</A><T>None</T></X></Rule><Rule RUID=\"2\">"
          "<X AID=\"1\"><A>SOBE</A></X></Rule></OperatorID>\n</Operators>\n");
  CheckReport report = check_operator_file("ops.xml");
  EXPECT_EQ(report.errors(), 1);  // Contexto's second rule
  std::string lines;
  for (const OperatorSummary& s : report.operators) lines += format_summary(s) + "\n";
  // Refused rules are left out of the count, so Contexto has 1 and not 2. Redundancy keeps its
  // place between the other two although it runs last, and it is the one operator of the three
  // kept out of the menu.
  EXPECT_EQ(lines,
            "General: 0 rules, in the menu\n"
            "Redundancy: 1 rule, not in the menu (runs after every preference)\n"
            "Contexto: 1 rule, in the menu\n");
}

TEST(CheckOperatorFile, AFileThatCannotBeReadIsAnErrorWithoutALine) {
  test::TempDir dir;
  CheckReport report = check_operator_file("missing.xml");
  // With no line to point at, the message goes from the path straight to the severity. The
  // system's reason is taken from test::reason, so its wording is not fixed here.
  EXPECT_EQ(checker_lines(report),
            "missing.xml: error: cannot open: " + test::reason(ENOENT) + "\n");
  EXPECT_EQ(report.errors(), 1);
  EXPECT_TRUE(report.operators.empty());
}

// --- Against the corpus ------------------------------------------------------

std::string annotation(const std::vector<std::string>& types) {
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<annotation>\n";
  for (const std::string& t : types) {
    s += "<R SDID=\"D1\" SSENT=\"1\" TDID=\"D2\" TSENT=\"1\"><RELATION TYPE=\"" + t +
         "\" JUDGE=\"x\"/></R>\n";
  }
  return s + "</annotation>\n";
}

// corpus/Lumenar 3.0/ with: C1 and C10 whole, with other spellings of
// Overlap and Follow-up (and an accented word that is none), C2 broken
// after its first relation, C3 without its annotation file, and names that
// are no cluster folder of the system's (C04, a file C5, Cx).
// Cluster 2's annotation: the RELATION of line 4 has no end tag.
const char kDamagedAnnotation[] =
    "<?xml version=\"1.0\"?>\n<annotation>\n<R><RELATION TYPE=\"Summary\"/></R>\n"
    "<R><RELATION TYPE=\"Modality\"></R>\n</annotation>\n";

void write_corpus() {
  const std::string folder = "corpus/Lumenar 3.0/";
  test::write_file("Corpus_root_folder.txt", "corpus/\r\n");
  test::write_file(folder + "C1/CST/Cluster1.xml",
                   annotation({"Elaboration", "Indirect-speech", "overlap", "overlap"}));
  test::write_file(folder + "C10/CST/Cluster10.xml",
                   annotation({"Overlap", "Follow up", "overlap", "Elaboração"}));
  test::write_file(folder + "C2/CST/Cluster2.xml", kDamagedAnnotation);
  // The folder is a proper cluster but the file name is not Cluster3.xml, so the annotation cannot
  // be opened and Citation does not enter the types. The test of conditions relies on that when it
  // names Citation.
  test::write_file(folder + "C3/CST/other.xml", annotation({"Citation"}));
  // Attribution appears in these three places only: a folder with a leading zero, a plain file and
  // a folder without a number. If it turned up among the types, one of them would have been taken
  // for a cluster.
  test::write_file(folder + "C04/CST/Cluster4.xml", annotation({"Attribution"}));
  test::write_file(folder + "C5", annotation({"Attribution"}));
  test::write_file(folder + "Cx/CST/Clusterx.xml", annotation({"Attribution"}));
}

TEST(ReadCorpusRelationTypes, ReadsEveryClusterFolderAndWarnsOfTheFilesItCannotRead) {
  test::TempDir dir;
  write_corpus();
  CorpusRelationTypes corpus;
  ASSERT_TRUE(read_corpus_relation_types("corpus/", corpus).ok());
  // Spellings are kept apart as they were written, so Overlap and overlap are two members. The
  // accented word goes into a file that declares UTF-8 and comes back in Latin-1, with one byte
  // for each accented letter.
  EXPECT_EQ(corpus.types, (std::set<std::string>{"Elaboration", "Elabora\xE7\xE3o", "Follow up",
                                                 "Indirect-speech", "Modality", "Overlap",
                                                 "Summary", "overlap"}));
  // C1, C10 and C2: a file that breaks off counts as read, one that cannot be opened does not.
  EXPECT_EQ(corpus.files_read, 3u);
  std::string lines;
  for (const CheckProblem& p : corpus.problems) lines += format_problem(p) + "\n";
  const Status damaged = test::xml_failure(kDamagedAnnotation, XmlParser::kStreaming);
  EXPECT_EQ(damaged.line(), 4);
  // The path of the missing file follows from the cluster's number, not from what the folder
  // holds, so it names Cluster3.xml although only other.xml exists.
  EXPECT_EQ(lines, "corpus/Lumenar 3.0/C2/CST/Cluster2.xml:4: warning: " + damaged.what() +
                       "; the relation types after this line are not counted\n"
                       "corpus/Lumenar 3.0/C3/CST/Cluster3.xml: warning: cannot open: " +
                       test::reason(ENOENT) + "\n");
}

TEST(CheckOperatorFile, WarnsOfEachConditionWhoseRelationNoAnnotationUses) {
  test::TempDir dir;
  write_corpus();
  test::write_file("operatorsv.xml",
                   document("<OperatorID OID=\"Autoria\">\n"
                            "<Rule RUID=\"1\"><C CID=\"1\"><D>None</D><R>Indirect_Speech</R></C>\n"
                            "<X AID=\"1\"><A>SOBE</A><T>None</T></X></Rule>\n"
                            "<Rule RUID=\"2\"><C CID=\"1\"><D>None</D><R>Indirect-speech</R></C>\n"
                            "<C CID=\"2\"><D>Dir</D><R>Elaboration</R></C>"
                            "<X AID=\"1\"><A>SOBE</A><T>None</T></X></Rule>\n"
                            // Refused, and still told: its author will mend it.
                            "<Rule RUID=\"3\"><C CID=\"1\"><R>Citation</R></C>\n"
                            "<X AID=\"1\"><A>SOBE</A><T>None</T></X></Rule>\n"
                            "</OperatorID>"));
  CorpusRelationTypes corpus;
  ASSERT_TRUE(read_corpus_relation_types("corpus/", corpus).ok());
  CheckOptions options;
  // Only the address is stored, so corpus has to outlive the call of the checker.
  options.corpus = &corpus;
  // Indirect_Speech differs from the corpus's Indirect-speech in the separator and one capital,
  // close enough for a suggestion; Citation has nothing near it in the corpus and gets none.
  const std::string lines = checker_lines(check_operator_file("operatorsv.xml", options));
  // The problems of the corpus itself come first in the report, and their paths do not contain
  // this name, so cutting at its first appearance leaves the messages about the operator file.
  // Were there none, find would return npos and substr would throw.
  EXPECT_EQ(lines.substr(lines.find("operatorsv.xml")),
            "operatorsv.xml:4: warning: relation \"Indirect_Speech\" is used by no annotation of "
            "the corpus, so this condition never holds; the corpus writes \"Indirect-speech\"\n"
            "operatorsv.xml:8: warning: relation \"Citation\" is used by no annotation of the "
            "corpus, so this condition never holds\n"
            "operatorsv.xml:9: error: operator \"Autoria\": the rule of line 8 is refused: 0 "
            "direction words for 1 relation name; it never runs\n"
            // Redundancy's Identity, appended by document().
            "operatorsv.xml:11: warning: relation \"Identity\" is used by no annotation of the "
            "corpus, so this condition never holds\n");
  // Without --corpus the file is clean but for the refused rule.
  EXPECT_EQ(check_operator_file("operatorsv.xml").problems.size(), 1u);
}

// The checker's list of other spellings: each with every cluster that
// writes it and how often, at the line where it is first met.
TEST(CheckOperatorFile, ListsEverySpellingOfACountedTypeThatIsNotItsOwn) {
  test::TempDir dir;
  write_corpus();
  CorpusRelationTypes corpus;
  ASSERT_TRUE(read_corpus_relation_types("corpus/", corpus).ok());
  // The next check reads element 1, so the count must be certain first. The two are Follow up and,
  // at index 1, overlap.
  ASSERT_EQ(corpus.other_spellings.size(), 2u);
  // Each pair is a cluster number and how often that cluster writes the spelling: 2 in C1 and 1 in
  // C10.
  EXPECT_EQ(corpus.other_spellings[1].clusters,
            (std::vector<std::pair<int32_t, int64_t>>{{1, 2}, {10, 1}}));
  test::write_file("operatorsv.xml", document(""));
  CheckOptions options;
  options.corpus = &corpus;
  const std::string lines = checker_lines(check_operator_file("operatorsv.xml", options));
  EXPECT_NE(lines.find("corpus/Lumenar 3.0/C10/CST/Cluster10.xml:4: warning: TYPE \"Follow up\" "
                       "is spelt otherwise than the counted type \"Follow-up\" in 1 relation of "
                       "1 cluster (C10: 1): rules naming \"Follow-up\" do not match it and "
                       "xrel.txt does not count it; tessela-batch --canonical-types reads it as "
                       "\"Follow-up\"\n"),
            std::string::npos)
      << lines;
  EXPECT_NE(lines.find("corpus/Lumenar 3.0/C1/CST/Cluster1.xml:5: warning: TYPE \"overlap\" is "
                       "spelt otherwise than the counted type \"Overlap\" in 3 relations of 2 "
                       "clusters (C1: 2, C10: 1): rules naming \"Overlap\""),
            std::string::npos)
      << lines;
  // The accented word does not pass for another spelling of Elaboration: the differences
  // overlooked in the two messages above are letter case and a space for a hyphen, not other
  // letters.
  EXPECT_EQ(lines.find("Elabora\xE7\xE3o"), std::string::npos) << lines;
}

TEST(ReadCorpusRelationTypes, FailsWhenThereIsNoCorpusToReadAndSaysWhere) {
  test::TempDir dir;
  CorpusRelationTypes corpus;
  Status s = read_corpus_relation_types("elsewhere/", corpus);
  EXPECT_EQ(s.code(), StatusCode::kCannotOpen);
  EXPECT_EQ(s.message(),
            "cannot list the corpus folder 'elsewhere/Lumenar 3.0/': " + test::reason(ENOENT));
  // C01 has a leading zero and so is no cluster folder. The corpus folder can now be listed, but
  // nothing in it counts, which is a failure too and not an empty result.
  test::write_file("corpus/Lumenar 3.0/C01/CST/Cluster1.xml", annotation({"Overlap"}));
  s = read_corpus_relation_types("corpus/", corpus);
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(s.message(), "the corpus folder 'corpus/Lumenar 3.0/' holds no cluster folder C<N>");
}
}  // namespace
