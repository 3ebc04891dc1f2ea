// The ranking order of node lists.
#ifndef TESSELA_RANKING_SCORE_H_
#define TESSELA_RANKING_SCORE_H_

#include "graph/node.h"

// True when a scores higher than b: the order of every ranking sort, which
// is always a stable sort, so that equal scores keep their previous order.
bool maior(const NoSENCST& a, const NoSENCST& b);

#endif  // TESSELA_RANKING_SCORE_H_
