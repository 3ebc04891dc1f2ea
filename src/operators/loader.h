// Reading an operator file ("operatorsv.xml").
//
// The loader builds the operators as the file states them, and notes every
// place where what the file says is not what it will do: a word skipped
// inside a group, a rule whose paired lists do not pair up (refused: it is
// left out of its operator), and, for the checker, the quieter surprises
// (an operator written as an empty-element tag, a second OID that discards
// the operator before it, ...). A run is told of the first two kinds once;
// tessela-check lists them all.
#ifndef TESSELA_OPERATORS_LOADER_H_
#define TESSELA_OPERATORS_LOADER_H_

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostics.h"
#include "base/status.h"
#include "operators/operator.h"

namespace tessela {

inline constexpr char kOperatorFile[] = "operatorsv.xml";

// The words each group of a rule takes.
extern const std::string_view kDirectionWords[3];
extern const std::string_view kConditionRelationWords[15];
extern const std::string_view kComparisonWords[6];
extern const std::string_view kActionWords[3];
extern const std::string_view kTargetWords[3];

// Something the file says that will not do what it seems to.
struct OperatorFinding {
  long line = 0;
  Severity severity = Severity::kWarning;
  std::string text;
  // Told to every run (through its diagnostics), not only to the checker.
  bool in_runs = false;
};

// Reads the operator file at path and appends every operator it closes, in
// file order (the list is not cleared first); findings, when given,
// receives what the loader noticed, in file order. Fails when the file is
// missing, unreadable or not well-formed, naming the file and, for a parse
// error, the line; the operators closed before the failure stay in the
// list.
Status load_operator_file(const std::string& path, OperatorList& list,
                          std::vector<OperatorFinding>* findings = nullptr);

// The loader a run uses: reads "operatorsv.xml" from the working folder
// and tells diagnostics, once each, of the findings meant for runs
// ("'operatorsv.xml': line 12: ...").
Status OperatorLoader(OperatorList& operators, Diagnostics& diagnostics);

// The same over a file at any path.
Status load_operators_for_run(const std::string& path, OperatorList& list,
                              Diagnostics& diagnostics);

}  // namespace tessela

#endif  // TESSELA_OPERATORS_LOADER_H_
