// The explanation of one cluster's run, "Explicacao.txt": why each sentence
// of the summary is where it is.
//
// It tells, in the order things happened: the word budget and how it was
// computed; the initial ranking with each entry's score broken down by
// relation type; for every operator run, how an operator runs (the anchor,
// the partner and the insertion point, defined where first used), every
// rule firing (the rule by its RUID and line, anchor and partner at their
// places, what each action moved where or removed, the anchor and the
// insertion point when they changed), the ranking the operator left, and
// the pairs that could have made its rules fire but were never put to every
// rule, counted by reason and listed where few (operators/trace.h); the
// entries removed and by which rule; and the final ranking with the summary
// window (which entries it took, which were removed, the running word total
// against the budget). Sentences are named D<d>_S<s>, as the ranking files
// name them.
//
// It is a rendering of the run's record (record.h), which programs read
// in its place.
//
// Threads: a function of its argument; safe from any thread.
#ifndef TESSELA_EXPLAIN_EXPLAIN_H_
#define TESSELA_EXPLAIN_EXPLAIN_H_

#include <string>

#include "explain/record.h"

namespace tessela {

inline constexpr char kExplanationFile[] = "Explicacao.txt";

// The file's content: Windows-1252 text with CR LF line ends.
std::string explanation(const ExplanationRecord& record);

}  // namespace tessela

#endif  // TESSELA_EXPLAIN_EXPLAIN_H_
