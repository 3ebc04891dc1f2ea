// Running a preference operator over a ranking.
#ifndef TESSELA_OPERATORS_EXECUTOR_H_
#define TESSELA_OPERATORS_EXECUTOR_H_

#include <cstdint>
#include <vector>

#include "graph/node.h"
#include "operators/operator.h"

// Pairs each unmarked anchor with the unmarked entries below it and tries the
// rules of OP on each pair, in file order. Reorders and marks entries of
// VecR; never adds or removes one.
void OperatorExecutor(const Operator_CST* OP, std::vector<NoSENCST>& VecR);

// Moves the entry at w up to px, shifting px..w-1 down by one; then
// px = w = old px + 1. z is not used. With px > w nothing moves, w becomes
// px and px stays; with w past the end nothing happens.
void deslocar(std::vector<NoSENCST>& R, int32_t& z, int32_t& w, int32_t& px);

#endif  // TESSELA_OPERATORS_EXECUTOR_H_
