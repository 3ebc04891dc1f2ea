// The CST graph of one cluster: one table of sentence nodes, the relations
// between them, the sentences grouped by document, and the cluster's
// ranking.
//
// Storage. Nodes live in one table and are named by NodeId everywhere else.
// A sentence text is held once, by the graph: either a copy, or a view into
// a whole segmented text that the loader handed over with keep_text(). A
// relation is stored once as an edge (its two ends and its type, a small
// number whose name the graph keeps once); each end sees it as a Link. Once
// the graph is complete the links of each node are indexed by partner, so
// that the relation test of two nodes costs the same whatever their degree.
//
// A graph lives for the processing of one cluster and is neither copied nor
// moved (its nodes point back to it). Adding a node or an edge after links
// were asked for re-indexes the links at the next question.
//
// The link index is a cache: the const members that read links (links(),
// links_between(), count(), and the nodes' bre() and buscarrel()) build
// it, in mutable members, the first time they are asked after a change. So
// a graph is used from one thread at a time, const calls included; distinct
// graphs are independent.
//
// For outside callers. Every member serves the programs except these,
// which no program of this project calls and which stay as the library's
// interface to the graph: adicionar_no of a copied text, nsencompressao,
// buscarNoGrafo, and NoSENCST's bre and buscarrel (graph/node.h).
#ifndef TESSELA_GRAPH_GRAPH_H_
#define TESSELA_GRAPH_GRAPH_H_

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/flat_map.h"
#include "files/output.h"
#include "files/text_file.h"
#include "graph/node.h"
#include "graph/ranking.h"

namespace tessela {

// A relation type, as a number of the graph (see GrafoCST::type_name).
using RelationType = uint32_t;

// One relation as one of its ends sees it.
struct Link {
  NodeId partner;
  RelationType type;
  LinkList list;  // kIncoming, kOutgoing or kUndirected, seen from this end
};

// One annotated relation, in the order relations were added.
struct Edge {
  NodeId source;  // a of adicionar_aresta
  NodeId target;  // b
  RelationType type;
};

// Whether a relation type is stored undirected: "Overlap", "Contradiction",
// "Identity" and "Equivalence", exactly so written (relation_types.h).
bool is_undirected_type(std::string_view name);

class GrafoCST {
 public:
  GrafoCST(int32_t Nro_coleção, int32_t nmaxdocs);
  GrafoCST(const GrafoCST&) = delete;
  GrafoCST& operator=(const GrafoCST&) = delete;
  // Moved whole: views into its nodes' texts stay valid in the new owner.
  GrafoCST(GrafoCST&&) = default;
  GrafoCST& operator=(GrafoCST&&) = default;

  // --- Building ----------------------------------------------------------

  // Adds sentence NSEN of document NDOC with a copy of SEN unless the graph
  // holds it already (then SEN is ignored), and returns its id; kNoNode,
  // storing nothing, when NDOC lies outside 1..number of slots.
  NodeId adicionar_no(int32_t NSEN, int32_t NDOC, std::string_view SEN);
  // The same without a copy, the text being line `line` (from 0) of text,
  // which was given to keep_text(); the line is only read for a new node.
  NodeId adicionar_no(int32_t NSEN, int32_t NDOC, const TextLines& text, size_t line);
  // A hint that the node of sentence NSEN of document NDOC is about to be
  // added or asked for: where it would be found is fetched into the cache
  // ahead. Changes nothing.
  void prefetch_node(int32_t NDOC, int32_t NSEN) const;
  // The same for the counts of node id's links, which adding an edge to
  // it changes.
  void prefetch_counts(NodeId id) const;
  // Keeps a text for as long as the graph lives; views into it stay valid.
  const TextLines& keep_text(std::unique_ptr<TextLines> text);

  // Undirected for the four undirected types, directed from a to b for
  // every other name; never de-duplicated. Ends that are kNoNode add nothing.
  void adicionar_aresta(NodeId a, NodeId b, std::string_view REL);
  // The same with the type's number, from intern_type: for a reader that
  // meets the same few names over and over.
  void adicionar_aresta(NodeId a, NodeId b, RelationType type);
  // The number of relation type REL, made when the graph has not met it.
  RelationType intern_type(std::string_view REL);

  // --- Nodes ----------------------------------------------------------

  size_t node_count() const { return nodes_.size(); }
  const NoSENCST& node(NodeId id) const { return nodes_[id]; }
  NoSENCST& node(NodeId id) { return nodes_[id]; }
  // The number of document slots; slot k - 1 lists the nodes of document k
  // in the order the annotation first named them (empty until then).
  size_t slots() const { return documentos.size(); }
  // The node of sentence s of document d, or kNoNode.
  NodeId find_node(int32_t d, int32_t s) const;
  // A node's word count (NoSENCST::words()) from a table of the counts
  // alone: a scan over the pairs of a large cluster reads it without
  // loading the rest of each node.
  int32_t words_of(NodeId id) const { return words_[id]; }
  // A hint that words_of(id) is asked soon. Changes nothing.
  void prefetch_words(NodeId id) const { __builtin_prefetch(words_.data() + id); }

  // --- Links (these index the links on first use) ---------------------

  // Every link of a node, grouped by partner; for one partner, the incoming
  // links first, then the outgoing, then the undirected, each in the order
  // added.
  std::span<const Link> links(NodeId id) const;
  // The links of a to b, in the same order; empty when there are none.
  std::span<const Link> links_between(NodeId a, NodeId b) const;
  // Hints for a scan that knows which nodes' links it reads next, the
  // links indexed already: where the links of id begin, and then (once
  // that is in the cache) the links themselves, are fetched ahead.
  // Change nothing.
  void prefetch_link_start(NodeId id) const;
  void prefetch_links(NodeId id) const;
  // How many links of each list a node has (index by LinkList).
  int32_t count(NodeId id, LinkList list) const;
  // The relations in the order added.
  const std::vector<Edge>& edges() const { return edges_; }

  // --- Relation types ----------------------------------------------------

  std::string_view type_name(RelationType type) const { return type_names_[type]; }
  size_t type_count() const { return type_names_.size(); }
  std::optional<RelationType> find_type(std::string_view name) const;

  // --- The general ranking and the word budget --------------------------

  // Scores every node and builds ranque afresh from all nodes, highest
  // score first, ties in slot and document-list order (general_ranking.cc,
  // with the order and the file's content in general_ranking.h).
  void operador_geral();
  // Adds the ranking file Nfile of ranque, in folder, to out
  // (general_ranking.cc).
  void imprimirRanke(const std::string& Nfile, const std::string& folder, OutputSet& out) const;
  // The word budget: the word count of the longest document times TC
  // (length.cc, with how it is reached in length.h). The summary itself is
  // resumir, in summary/summary.h.
  int32_t nsencompressao(float TC) const;

  // Slot k - 1 holds the nodes of document k.
  std::vector<std::vector<NodeId>> documentos;
  Ranking ranque;
  int32_t nro_colecao;

 private:
  NodeId add_node(int32_t NSEN, int32_t NDOC, std::string_view copied, const TextLines* kept,
                  size_t line);
  void index_links() const;

  std::vector<NoSENCST> nodes_;
  std::vector<int32_t> words_;  // by node
  // How many links of each list each node has, counted as edges are added.
  std::vector<std::array<int32_t, 4>> list_counts_;
  // (document, sentence) -> node: an array per document for the sentence
  // numbers a text can have, a hash for the rest.
  std::vector<std::vector<NodeId>> dense_index_;
  FlatMap node_index_;
  std::deque<std::string> copied_texts_;
  std::vector<std::unique_ptr<TextLines>> kept_texts_;

  std::vector<std::string> type_names_;
  std::vector<bool> type_undirected_;
  // Looked up by a view of the name, so that the name is copied only when
  // it is new.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };
  std::unordered_map<std::string, RelationType, NameHash, std::equal_to<>> type_ids_;
  RelationType last_type_ = 0;  // the type named last
  std::vector<Edge> edges_;

  // The link index, built from edges_ when first needed.
  mutable bool indexed_ = false;
  mutable std::vector<Link> links_;
  mutable std::vector<uint32_t> link_start_;  // node -> first link; one more at the end
  mutable FlatMap pair_index_;                // (node, partner) -> first link of the pair
};

// Looks for s (by its three numbers) in the document list vec of G, which
// may be null; for outside callers (the graph's own index answers the
// programs). True when it is not there, with pos the index an appended
// node would take; false when it is, with pos its index. Linear: the
// reference against which the graph's own index is checked.
bool buscarNoGrafo(const GrafoCST& G, const std::vector<NodeId>* vec, const NoSENCST& s,
                   int32_t& pos);

}  // namespace tessela

#endif  // TESSELA_GRAPH_GRAPH_H_
