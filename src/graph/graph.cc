#include "graph/graph.h"

#include <algorithm>
#include <utility>

#include "base/words.h"
#include "graph/relation_types.h"

namespace tessela {

namespace {

uint64_t sentence_key(int32_t document, int32_t sentence) {
  return key_of(static_cast<uint32_t>(document), static_cast<uint32_t>(sentence));
}

// Sentence numbers up to here are found by indexing an array, which costs
// no hashing and at most 4 MiB per document.
constexpr int32_t kDenseSentences = 1 << 20;

}  // namespace

bool is_undirected_type(std::string_view name) {
  for (const RelationTypeRow& row : kRelationTypes) {
    if (row.name == name) return row.undirected;
  }
  return false;
}

GrafoCST::GrafoCST(int32_t Nro_coleção, int32_t nmaxdocs)
    : documentos(nmaxdocs > 0 ? static_cast<size_t>(nmaxdocs) : 0),
      nro_colecao(Nro_coleção),
      dense_index_(documentos.size()) {}

NodeId GrafoCST::adicionar_no(int32_t NSEN, int32_t NDOC, std::string_view SEN) {
  return add_node(NSEN, NDOC, SEN, nullptr, 0);
}

NodeId GrafoCST::adicionar_no(int32_t NSEN, int32_t NDOC, const TextLines& text, size_t line) {
  return add_node(NSEN, NDOC, {}, &text, line);
}

const TextLines& GrafoCST::keep_text(std::unique_ptr<TextLines> text) {
  kept_texts_.push_back(std::move(text));
  return *kept_texts_.back();
}

// A large cluster names each sentence many times: only a new node reads its
// line, which is then the first time the text itself is touched.
NodeId GrafoCST::add_node(int32_t NSEN, int32_t NDOC, std::string_view copied,
                          const TextLines* kept, size_t line) {
  if (NDOC < 1 || static_cast<size_t>(NDOC) > documentos.size()) return kNoNode;
  const NodeId next = static_cast<NodeId>(nodes_.size());
  NodeId id = next;
  if (NSEN >= 0 && NSEN < kDenseSentences) {
    std::vector<NodeId>& dense = dense_index_[static_cast<size_t>(NDOC - 1)];
    if (static_cast<size_t>(NSEN) >= dense.size()) {
      dense.resize(std::max<size_t>(static_cast<size_t>(NSEN) + 1, dense.size() * 2), kNoNode);
    }
    NodeId& slot = dense[static_cast<size_t>(NSEN)];
    if (slot != kNoNode) return slot;
    slot = next;
  } else {
    auto [found, added] = node_index_.insert(sentence_key(NDOC, NSEN), next);
    if (!added) return found;
  }
  NoSENCST& node = nodes_.emplace_back();
  node.nro_sentenca = NSEN;
  node.nro_documento = NDOC;
  node.nro_colecao = nro_colecao;
  node.sentenca = kept ? kept->line(line) : std::string_view(copied_texts_.emplace_back(copied));
  node.graph_ = this;
  node.id_ = id;
  node.words_ = kept ? kept->words(line) : WordsinString(node.sentenca);
  words_.push_back(node.words_);
  list_counts_.push_back({0, 0, 0, 0});
  documentos[static_cast<size_t>(NDOC - 1)].push_back(id);
  ranque.resize_marks(nodes_.size());
  indexed_ = false;
  return id;
}

void GrafoCST::prefetch_node(int32_t NDOC, int32_t NSEN) const {
  if (NDOC < 1 || static_cast<size_t>(NDOC) > dense_index_.size()) return;
  const std::vector<NodeId>& dense = dense_index_[static_cast<size_t>(NDOC - 1)];
  if (NSEN >= 0 && static_cast<size_t>(NSEN) < dense.size()) {
    __builtin_prefetch(dense.data() + NSEN);
  }
}

NodeId GrafoCST::find_node(int32_t d, int32_t s) const {
  if (d < 1 || static_cast<size_t>(d) > dense_index_.size()) return kNoNode;
  if (s >= 0 && s < kDenseSentences) {
    const std::vector<NodeId>& dense = dense_index_[static_cast<size_t>(d - 1)];
    return static_cast<size_t>(s) < dense.size() ? dense[static_cast<size_t>(s)] : kNoNode;
  }
  const uint32_t* id = node_index_.find(sentence_key(d, s));
  return id ? *id : kNoNode;
}

RelationType GrafoCST::intern_type(std::string_view name) {
  // Annotation files name a handful of types over and over: the last one
  // is the likeliest.
  if (last_type_ < type_names_.size() && type_names_[last_type_] == name) return last_type_;
  if (auto it = type_ids_.find(name); it != type_ids_.end()) return last_type_ = it->second;
  last_type_ = static_cast<RelationType>(type_names_.size());
  type_ids_.emplace(std::string(name), last_type_);
  type_names_.emplace_back(name);
  type_undirected_.push_back(is_undirected_type(name));
  return last_type_;
}

std::optional<RelationType> GrafoCST::find_type(std::string_view name) const {
  auto it = type_ids_.find(name);
  if (it == type_ids_.end()) return std::nullopt;
  return it->second;
}

void GrafoCST::adicionar_aresta(NodeId a, NodeId b, std::string_view REL) {
  if (a == kNoNode || b == kNoNode) return;
  adicionar_aresta(a, b, intern_type(REL));
}

void GrafoCST::adicionar_aresta(NodeId a, NodeId b, RelationType type) {
  if (a == kNoNode || b == kNoNode) return;
  edges_.push_back({a, b, type});
  const bool undirected = type_undirected_[type];
  ++list_counts_[a][undirected ? kUndirected : kOutgoing];
  ++list_counts_[b][undirected ? kUndirected : kIncoming];
  indexed_ = false;
}

void GrafoCST::prefetch_counts(NodeId id) const {
  if (id < list_counts_.size()) __builtin_prefetch(list_counts_.data() + id, 1);
}

namespace {

// Sorts a node's links by (partner, list), keeping the order of the links
// within a list: by insertion for the few links most nodes have, where a
// stable sort would allocate a buffer for each node, by a stable sort for
// the rest.
template <class Iterator>
void sort_links(Iterator begin, Iterator end) {
  const auto before = [](const Link& x, const Link& y) {
    return x.partner != y.partner ? x.partner < y.partner : x.list < y.list;
  };
  if (end - begin > 32) {
    std::stable_sort(begin, end, before);
    return;
  }
  for (Iterator i = begin; i != end; ++i) {
    const Link link = *i;
    Iterator j = i;
    for (; j != begin && before(link, *(j - 1)); --j) *j = *(j - 1);
    *j = link;
  }
}

}  // namespace

// Builds, from the edges, each node's links grouped by partner and the
// index of the pairs: the links of a node were counted as its edges were
// added, so one pass over the edges places them, in edge order, and each
// node's are then sorted by (partner, list) keeping edge order within a
// list, as the relation look-ups need (sort_links).
void GrafoCST::index_links() const {
  const size_t n = nodes_.size();
  // Each node's start, as the cursor where its next link goes; once every
  // link is placed each cursor stands at the next node's start.
  link_start_.resize(n + 1);
  uint32_t start = 0;
  for (size_t i = 0; i < n; ++i) {
    link_start_[i] = start;
    const std::array<int32_t, 4>& c = list_counts_[i];
    start += static_cast<uint32_t>(c[kIncoming] + c[kOutgoing] + c[kUndirected]);
  }
  link_start_[n] = start;
  links_.resize(start);
  for (const Edge& e : edges_) {
    const bool undirected = type_undirected_[e.type];
    links_[link_start_[e.source]++] = {e.target, e.type, undirected ? kUndirected : kOutgoing};
    links_[link_start_[e.target]++] = {e.source, e.type, undirected ? kUndirected : kIncoming};
  }
  std::copy_backward(link_start_.begin(), link_start_.end() - 1, link_start_.end());
  link_start_[0] = 0;
  pair_index_.clear();
  for (size_t i = 0; i < n; ++i) {
    auto begin = links_.begin() + link_start_[i];
    auto end = links_.begin() + link_start_[i + 1];
    sort_links(begin, end);
    if (link_start_[i + 1] - link_start_[i] <= 64) continue;  // searched in place
    for (uint32_t k = link_start_[i]; k < link_start_[i + 1]; ++k) {
      if (k == link_start_[i] || links_[k].partner != links_[k - 1].partner) {
        pair_index_.insert(key_of(static_cast<uint32_t>(i), links_[k].partner), k);
      }
    }
  }
  indexed_ = true;
}

std::span<const Link> GrafoCST::links(NodeId id) const {
  if (!indexed_) index_links();
  return std::span<const Link>(links_.data() + link_start_[id],
                               link_start_[id + 1] - link_start_[id]);
}

// A node's links are sorted by partner: a node of few links is searched in
// place, where its links lie together in memory; the index of the pairs
// answers for the others, a hub among them, in constant time all the same.
std::span<const Link> GrafoCST::links_between(NodeId a, NodeId b) const {
  if (!indexed_) index_links();
  constexpr uint32_t kSearchedInPlace = 64;
  const uint32_t begin = link_start_[a];
  const uint32_t stop = link_start_[a + 1];
  uint32_t first;
  if (stop - begin <= kSearchedInPlace) {
    first = begin;
    while (first < stop && links_[first].partner < b) ++first;
    if (first == stop || links_[first].partner != b) return {};
  } else {
    const uint32_t* found = pair_index_.find(key_of(a, b));
    if (found == nullptr) return {};
    first = *found;
  }
  uint32_t end = first;
  while (end < stop && links_[end].partner == b) ++end;
  return std::span<const Link>(links_.data() + first, end - first);
}

void GrafoCST::prefetch_link_start(NodeId id) const {
  if (indexed_ && id < nodes_.size()) __builtin_prefetch(link_start_.data() + id);
}

void GrafoCST::prefetch_links(NodeId id) const {
  if (!indexed_ || id >= nodes_.size()) return;
  // The first few cache lines: most nodes have no more links than they hold.
  constexpr size_t kLine = 64, kLines = 4;
  const char* begin = reinterpret_cast<const char*>(links_.data() + link_start_[id]);
  const char* end = reinterpret_cast<const char*>(links_.data() + link_start_[id + 1]);
  for (size_t k = 0; k < kLines && begin + k * kLine < end; ++k)
    __builtin_prefetch(begin + k * kLine);
}

int32_t GrafoCST::count(NodeId id, LinkList list) const {
  if (!indexed_) index_links();
  return list_counts_[id][list];
}

int32_t NoSENCST::bre(const NoSENCST& A, std::string_view rel) const {
  std::optional<RelationType> type = graph_->find_type(rel);
  if (!type) return kNoLink;
  for (const Link& link : graph_->links_between(id_, A.id_)) {
    if (link.type == *type) return link.list;
  }
  return kNoLink;
}

int32_t NoSENCST::buscarrel(const NoSENCST& A, std::string& rel) const {
  std::span<const Link> between = graph_->links_between(id_, A.id_);
  if (between.empty()) return kNoLink;
  rel = graph_->type_name(between.front().type);
  return between.front().list;
}

bool buscarNoGrafo(const GrafoCST& G, const std::vector<NodeId>* vec, const NoSENCST& s,
                   int32_t& pos) {
  pos = -1;
  if (vec == nullptr) {
    pos = 0;
    return true;
  }
  for (NodeId id : *vec) {
    ++pos;
    if (G.node(id) == s) return false;
  }
  ++pos;
  return true;
}

}  // namespace tessela
