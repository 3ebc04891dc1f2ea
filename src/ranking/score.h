// The ranking order: relation count first. The scoring operations
// themselves are members of NoSENCST (graph/node.h), defined in score.cc.
#ifndef TESSELA_RANKING_SCORE_H_
#define TESSELA_RANKING_SCORE_H_

#include "graph/node.h"

namespace tessela {

// True when a scores higher than b: the order of every ranking sort, which
// is always a stable sort, so that equal scores keep their previous order.
bool maior(const NoSENCST& a, const NoSENCST& b);

}  // namespace tessela

#endif  // TESSELA_RANKING_SCORE_H_
