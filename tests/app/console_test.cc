/*
 * Runs the console dialogue inside the test process, with string streams for the terminal and a
 * recording callback where the real run would be started. Each row of one table gives the operator
 * names and the typed input, together with the exact stdout, diagnostics, callback calls and
 * return value expected from them. A single loop builds the operator list, calls run_console and
 * compares all four results, so a new situation needs only a new row. The text constants are
 * joined into the expected output, so changing one changes every row that uses it.
 */
#include "app/console.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "banner.h"

namespace {

using namespace tessela;

// Follows the menu in each expected output that has one, so a row's dialogue starts at the first
// prompt.
const std::string kSeparators =
    "--------------------------------------------\n"
    "A seguir digite as opcoes escolhidas\n";

// The prompt ends without a line break. Rows add "\n" once a cluster number is accepted, because
// typed input never appears in the output stream.
const std::string kCluster = "Grupo de Textos: ";
const std::string kPreference = "Preferencia: ";
// The wording does not depend on the menu: rows with three entries and with five expect the same
// "1 e 5", and 0 is accepted in both.
const std::string kRetry =
    "Os valores para selecao de preferencia somente podem ser entre 1 e 5, "
    "digite de novo:  \n";

// Redundancy stands before Autoria so that list position and menu number differ: Autoria is at
// index 3 of the list but is chosen with 2.
const std::vector<std::string> kExample = {"General", "Contexto", "Redundancy", "Autoria"};
const std::string kExampleMenu = "0- General\n1- Contexto\n2- Autoria\n";

// The word must be passed as it is echoed, with control characters already turned into '?'.
std::string not_a_number(const std::string& word) {
  return "warning: \"" + word + "\" is not a number; type it again\n";
}
const std::string kEndAtCluster = "error: the input ended before a cluster number was given\n";
const std::string kEndAtPreference =
    "error: the input ended before a preference number was given\n";
const std::string kNoEntry =
    "error: 'operatorsv.xml' offers no preference: it holds no "
    "operator other than \"Redundancy\"\n";

// Keeps the order and any repeats of the names, since the menu numbers follow from them. Only the
// name of each operator is set.
OperatorList operators_named(const std::vector<std::string>& names) {
  OperatorList list;
  for (const std::string& name : names) {
    auto op = std::make_shared<Operator_CST>();
    op->name = name;
    list.push_back(op);
  }
  return list;
}

// One invocation of the callback. The defaulted comparison lets EXPECT_EQ compare whole vectors of
// calls.
struct Call {
  int32_t cluster;
  std::string name;
  bool operator==(const Call&) const = default;
};

// One dialogue and its results. run_succeeds is what the callback returns, so it has no effect in
// rows whose calls are empty.
struct Case {
  const char* name;
  std::vector<std::string> operators;
  std::string input;
  std::string menu;      // empty: no menu entry, nothing on stdout at all
  std::string dialogue;  // stdout after the separator lines
  std::string errors;
  std::vector<Call> calls;
  bool run_succeeds;
  int status;
};

// Input is taken word by word, not line by line, but a refused word takes the rest of its line
// with it. With "3 7\nzz 1\n0\n", 3 is the cluster, 7 is out of range and brings the retry
// message, zz is refused and the 1 after it dropped, the message is repeated, and 0 picks General.
// The lowest 32-bit number is written -2147483647 - 1 because 2147483648 does not fit a 32-bit
// int.
const Case kCases[] = {
    {"menu example, 2 chooses Autoria",
     kExample,
     "3\n2\n",
     kExampleMenu,
     kCluster + "\n" + kPreference,
     "",
     {{3, "Autoria"}},
     true,
     0},
    {"5 and -1 ask again, 0 chooses the first entry",
     {"A", "B", "C", "D", "E"},
     "1\n5\n-1\n0\n",
     "0- A\n1- B\n2- C\n3- D\n4- E\n",
     kCluster + "\n" + kPreference + kRetry + kRetry,
     "",
     {{1, "A"}},
     true,
     0},
    {"both answers on one line",
     kExample,
     "4 1\n",
     kExampleMenu,
     kCluster + "\n" + kPreference,
     "",
     {{4, "Contexto"}},
     true,
     0},
    {"12abc gives 12 and leaves abc for the preference",
     kExample,
     "12abc\n1\n",
     kExampleMenu,
     kCluster + "\n" + kPreference + kPreference,
     not_a_number("abc"),
     {{12, "Contexto"}},
     true,
     0},
    {"not a number at the cluster prompt drops the rest of the line",
     kExample,
     "x 9\n3 0\n",
     kExampleMenu,
     kCluster + kCluster + "\n" + kPreference,
     not_a_number("x"),
     {{3, "General"}},
     true,
     0},
    {"not a number inside the retry loop repeats its message",
     kExample,
     "3 7\nzz 1\n0\n",
     kExampleMenu,
     kCluster + "\n" + kPreference + kRetry + kRetry,
     not_a_number("zz"),
     {{3, "General"}},
     true,
     0},
    {"numbers outside 32 bits and a lone sign are not numbers",
     kExample,
     "2147483648\n- 3\n-2147483648 +0\n",
     kExampleMenu,
     kCluster + kCluster + kCluster + "\n" + kPreference,
     not_a_number("2147483648") + not_a_number("-"),
     {{-2147483647 - 1, "General"}},
     true,
     0},
    {"failed run gives status 1",
     kExample,
     "3 0\n",
     kExampleMenu,
     kCluster + "\n" + kPreference,
     "",
     {{3, "General"}},
     false,
     1},
    {"end of input at the cluster prompt",
     kExample,
     "",
     kExampleMenu,
     kCluster,
     kEndAtCluster,
     {},
     true,
     1},
    {"end of input after a non-number",
     kExample,
     "abc",
     kExampleMenu,
     kCluster + kCluster,
     not_a_number("abc") + kEndAtCluster,
     {},
     true,
     1},
    {"end of input at the preference prompt",
     kExample,
     "3\n",
     kExampleMenu,
     kCluster + "\n" + kPreference,
     kEndAtPreference,
     {},
     true,
     1},
    {"end of input inside the retry loop",
     kExample,
     "3 9",
     kExampleMenu,
     kCluster + "\n" + kPreference + kRetry,
     kEndAtPreference,
     {},
     true,
     1},
    {"only the exact name Redundancy is left out; repeats are listed",
     {"redundancy", "Redundancy", "General", "General"},
     "1 2\n",
     "0- redundancy\n1- General\n2- General\n",
     kCluster + "\n" + kPreference,
     "",
     {{1, "General"}},
     true,
     0},
    {"small r redundancy can be chosen",
     {"redundancy", "Redundancy"},
     "1 0\n",
     "0- redundancy\n",
     kCluster + "\n" + kPreference,
     "",
     {{1, "redundancy"}},
     true,
     0},
    {"a word longer than 64 KB is refused without being kept or echoed whole",
     kExample,
     std::string(70000, '7') + "x 1 2\n",
     kExampleMenu,
     kCluster,
     "error: the answer for the cluster number is longer than 65536 bytes (\"" +
         std::string(80, '7') + "...\"); the dialogue ends\n",
     {},
     true,
     1},
    {"control characters of a word are not echoed",
     kExample,
     "a\x01\x1b[2J\n4 1\n",
     kExampleMenu,
     kCluster + kCluster + "\n" + kPreference,
     not_a_number("a??[2J"),
     {{4, "Contexto"}},
     true,
     0},
    {"control characters of a name are shown as '?'",
     {"Con\ntexto"},
     "1 0\n",
     "0- Con?texto\n",
     kCluster + "\n" + kPreference,
     "warning: 'operatorsv.xml': the name of operator \"Con?texto\" holds control "
     "characters; the menu shows them as '?'\n",
     {{1, "Con\ntexto"}},
     true,
     0},
    {"no operators: no menu entry", {}, "1 0\n", "", "", kNoEntry, {}, true, 1},
    {"only Redundancy: no menu entry", {"Redundancy"}, "1 0\n", "", "", kNoEntry, {}, true, 1},
};

TEST(RunConsole, DialogueByteForByte) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::istringstream in(c.input);
    std::ostringstream out;
    std::vector<Call> calls;
    // Records the call before returning, so a failing run is still seen in calls. The name is kept
    // raw: "Con\ntexto" must arrive with its line break although the menu shows '?'.
    auto run = [&](int32_t cluster, const std::string& name) {
      calls.push_back({cluster, name});
      return c.run_succeeds;
    };
    Diagnostics diagnostics;
    int status = run_console(in, out, operators_named(c.operators), run, diagnostics);
    EXPECT_EQ(diagnostics.text(), c.errors);
    // With no menu entry even the banner must be absent, so the whole output is expected to be
    // empty.
    std::string expected = c.menu.empty() ? "" : kBanner + c.menu + kSeparators + c.dialogue;
    EXPECT_EQ(out.str(), expected);
    // Comparing the full vector also catches a second run, or a run started after the input ended
    // early.
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(status, c.status);
  }
}

}  // namespace
