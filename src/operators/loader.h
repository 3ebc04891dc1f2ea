// Reading an operator file ("operatorsv.xml").
//
// The loader builds the operators as the file states them, and notes every
// place where what the file says is not what it will do. Errors, which a
// run is told of once each: every place where the file's words would go to
// another rule or to none (a condition, comparison or action outside any
// rule, a rule outside any operator, an attribute the loader does not read,
// a word or an element in no group, a second word in a complete group, a
// word that is none of its group's, with the word meant or the valid ones,
// a Rule or OperatorID element in other letters), a rule whose paired lists
// do not pair up (refused: it is left out of its operator), a rule left
// with no condition (it acts on every pair) or no action, an action that
// acts on another sentence than its words name because an earlier action
// of its rule moved the pair (action_order.h), a SOME whose target is
// None, a direction word on a relation that is always undirected, an
// operator or a rule written as an empty-element tag, and an operator
// named nearly "Redundancy". Warnings, told to runs too: what the XML
// reader lets pass (an undeclared namespace prefix), two rules of one
// operator with the same RUID, and an action order that may not be what
// was meant. For the checker only: the quieter surprises (a second OID
// that discards the operator before it, a rule never closed, a rule of
// comparisons only, ...) as warnings, and as notes the elements of a rule
// that read as prose and change nothing (a <Description>). tessela-check
// lists them all, with what else it needs to know of the file: where each
// condition names a relation, and where the document element starts.
//
// A rule's own findings are given once no later word can reach it: at the
// next RUID or at the end of the file (words written after a rule's end
// tag, outside any rule, still go to it).
//
// The texts of findings are in the code page, their control characters as
// the file has them: a run shows those as '?', the checker writes them out.
#ifndef TESSELA_OPERATORS_LOADER_H_
#define TESSELA_OPERATORS_LOADER_H_

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostics.h"
#include "base/status.h"
#include "files/files.h"
#include "operators/operator.h"

namespace tessela {

inline constexpr char kOperatorFile[] = "operatorsv.xml";

// Something the file says that will not do what it seems to.
struct OperatorFinding {
  long line = 0;
  Severity severity = Severity::kWarning;
  std::string text;  // UTF-8
  // Told to every run (through its diagnostics), not only to the checker.
  bool in_runs = false;
};

// A relation name that a condition of the file uses.
struct RelationUse {
  long line = 0;     // where the word stands
  std::string name;  // as written, in the code page
};

// A rule of the file that can change no ranking, and why: refused, lost
// before its operator listed it, or kept with no action that does
// anything or a condition that can never hold.
struct IdleRule {
  std::shared_ptr<const Operator_CST> owner;  // the operator it was written in; null: none
  std::shared_ptr<const OperatorRule> rule;   // null: never listed in owner
  long line = 0;                              // where its RUID stands
  std::string why;                            // "is refused: ...", in the code page
};

// What the checker reads of a file beside its operators.
struct OperatorFileReport {
  std::vector<OperatorFinding> findings;
  // Every rule that can change no ranking, in file order.
  std::vector<IdleRule> idle;
  // Every relation name taken into a condition, in file order, whether its
  // rule was then kept or not.
  std::vector<RelationUse> relations;
  long document_line = 0;  // where the document element starts; 0 if never read
};

// Reads the operator file at path and appends every operator it closes, in
// file order (the list is not cleared first); findings, when given,
// receives what the loader noticed, in line order (in the order noticed
// within a line: a rule's own findings after those of its words). Fails
// when the file is missing, unreadable or not well-formed, naming the file
// and, for a parse error, the line ("'path': line N: message"); the
// operators closed before the failure stay in the list, and the failure is
// the last finding (an error at that line, 0 when the file could not be
// read, not meant for runs); bytes that are not the encoding the file
// declares are named with the command that converts the file. The status has read_xml's code and
// line, and file() is path. This form is for outside callers: the programs
// take the report below.
Status load_operator_file(const std::string& path, OperatorList& list,
                          std::vector<OperatorFinding>* findings = nullptr);
// The same, filling report (appended to, as the list is).
Status load_operator_file(const std::string& path, OperatorList& list, OperatorFileReport& report);
// The same over the file's bytes, read already; path names it in messages.
Status load_operator_text(const std::string& path, std::string_view bytes, OperatorList& list,
                          OperatorFileReport& report);

// Fails when choosing the operators named name (every one of that name of
// list) would change no ranking: none of their rules can run (report is
// the file's, as the loader gave it). "General", which stands for the
// ranking as it is, never fails; nor does a name list lacks. The status
// points at the first such operator's OID line and says why each of its
// rules cannot run.
Status check_chosen_operator(const OperatorList& list, const OperatorFileReport& report,
                             const std::string& name);
// What a run that refuses such an operator tells its user to do.
inline constexpr char kIdleOperatorFix[] =
    "correct the file (tessela-check names each problem with its fix) or choose another operator";

// The loader a run uses: reads "operatorsv.xml" from the working folder
// and tells diagnostics, once each, of the findings meant for runs
// ("'operatorsv.xml': line 12: ...").
Status OperatorLoader(OperatorList& operators, Diagnostics& diagnostics);

// The operator file as a run reads it: once, whole, before any cluster,
// so that every cluster runs the same text, the one whose digest the run
// records, however the file changes while the run goes on. Filled by
// read() from one thread; then const and safe to share between threads.
class OperatorFileSnapshot {
 public:
  // Reads the file at path (at most max_bytes) and loads its operators.
  // Fails as load_operator_file does (and for a file larger than
  // max_bytes); the operators closed before a break are kept all the same.
  Status read(const std::string& path, uint64_t max_bytes, const FileOps& files = system_files());

  const std::string& path() const { return path_; }
  // The bytes read: what the operators were loaded from.
  const std::string& bytes() const { return bytes_; }
  const OperatorList& operators() const { return operators_; }
  // What the loader noticed of the file.
  const OperatorFileReport& report() const { return report_; }
  // Appends the operators to list and tells diagnostics, once each, of
  // the findings meant for runs; the status read() gave.
  Status load(OperatorList& list, Diagnostics& diagnostics) const;

 private:
  std::string path_;
  std::string bytes_;
  OperatorList operators_;
  OperatorFileReport report_;
  Status status_;
};

// The same over a file at any path; report, when given, receives what the
// loader noticed.
Status load_operators_for_run(const std::string& path, OperatorList& list, Diagnostics& diagnostics,
                              OperatorFileReport* report = nullptr);

}  // namespace tessela

#endif  // TESSELA_OPERATORS_LOADER_H_
