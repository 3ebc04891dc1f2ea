// A ranking of a cluster's sentences: node ids in rank order, position 0
// first, with the marks of the entries that preference rules removed.
//
// A ranking holds each node at most once, so a mark belongs to the node as
// it stands in this ranking: moving or exchanging entries carries their
// marks with them, and another ranking of the same graph has marks of its
// own.
//
// Threads: a plain value; const calls only read it, so they may run on
// several threads at once while no thread changes it.
#ifndef TESSELA_GRAPH_RANKING_H_
#define TESSELA_GRAPH_RANKING_H_

#include <algorithm>
#include <cstdint>
#include <vector>

#include "graph/node.h"

namespace tessela {

class Ranking {
 public:
  Ranking() = default;
  // An empty ranking over a graph of node_count nodes.
  explicit Ranking(size_t node_count) : marked_(node_count, 0) {}
  // The nodes in the given order, none marked; each node at most once, and
  // every id below node_count.
  Ranking(std::vector<NodeId> order, size_t node_count)
      : entries(std::move(order)), marked_(node_count, 0) {}

  size_t size() const { return entries.size(); }
  bool empty() const { return entries.empty(); }
  NodeId operator[](size_t pos) const { return entries[pos]; }

  bool marcada(size_t pos) const { return node_marked(entries[pos]); }
  bool node_marked(NodeId id) const { return id < marked_.size() && marked_[id] != 0; }
  void mark(size_t pos) { mark_node(entries[pos]); }
  // The same by the node: for one who holds the order elsewhere for a time.
  void mark_node(NodeId id) {
    if (id >= marked_.size()) marked_.resize(id + 1, 0);
    marked_[id] = 1;
  }
  void clear_marks() { std::fill(marked_.begin(), marked_.end(), 0); }
  void resize_marks(size_t node_count) { marked_.resize(node_count, 0); }

  std::vector<NodeId> entries;

 private:
  std::vector<uint8_t> marked_;
};

}  // namespace tessela

#endif  // TESSELA_GRAPH_RANKING_H_
