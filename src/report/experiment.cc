/*
 * Gathers what the report shows of an experiment into one Experiment. read_experiment walks the
 * requested clusters; for each, read_cluster first reads the systems' summaries and records, then
 * the annotation graph, which is marked from those runs, then the human summaries, and last scores
 * that cluster alone. Messages collect in a Diagnostics of the cluster's own, so that they end up
 * both among its problems and on the caller's. When Graphviz is wanted, the DOT text made along
 * the way waits in the view until lay_out_graphs, a separate later call, turns it into SVG or into
 * a problem of the cluster.
 */
#include "report/experiment.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>

#include "base/strings.h"
#include "corpus/annotation.h"
#include "corpus/corpus.h"
#include "explain/dot.h"
#include "explain/explain.h"
#include "files/text_file.h"
#include "graph/graph.h"
#include "operators/loader.h"
#include "report/layout.h"
#include "summary/summary.h"
#include "text/encoding.h"

namespace tessela {

namespace {

// Where a system keeps a cluster's files: the folder tessela-eval reads
// its summary from.
std::string system_folder(const EvaluationRequest& scoring, size_t system, int32_t cluster) {
  // The folder is the summary's path up to its last slash: RUN/C3/x.txt gives RUN/C3. Taking it
  // from summary_path keeps the files read here beside the one that is scored.
  const std::string summary = summary_path(scoring, system, cluster);
  return summary.substr(0, summary.rfind('/'));
}

// True for whatever stat can reach, a folder included. A path that stat fails on for another
// reason, such as a folder without search permission, counts as absent too.
bool exists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

// Fills in what can be read and leaves the rest at its defaults, so a failed summary does not keep
// the record from being read. The two flags tell an unreadable file from one that was read and is
// empty.
RunCluster read_run(const EvaluationRequest& scoring, TextEncoding encoding, size_t system,
                    int32_t cluster, Diagnostics& diagnostics) {
  RunCluster run;
  // The folder stays empty here, and picture_of takes an empty folder as the sign that the runs
  // have ended.
  if (scoring.systems[system].baseline) return run;  // made from the texts as it is scored
  run.folder = system_folder(scoring, system, cluster);
  const std::string summary =
      run.folder + "/" + annotated_summary_name(cluster, scoring.systems[system].rate);
  if (Status s = read_annotated_summary(summary, scoring.max_input_bytes,
                                        summary_encoding(scoring.systems[system], encoding),
                                        diagnostics, run.summary);
      s.ok()) {
    run.summary_read = true;
  } else {
    diagnostics.error(s);
  }
  run.record_path = run.folder + "/" + kRecordFile;
  // A run made without --explain has no record, and says nothing of its
  // rankings; one that is there must be readable. A run's record says
  // whether it was made with --explain, whatever files lie in its folder.
  const System& made = scoring.systems[system];
  // A system without a record of how it was made may still have explanations, so the folder
  // decides. One whose record says it was made without --explain is left alone, even when an older
  // record file lies there.
  const bool explained = !made.record || made.record->explain;
  if (!explained) return run;
  // Looking first keeps the two cases apart: an absent record is no error, while one that is there
  // and cannot be read is reported.
  if (exists(run.record_path)) {
    ExplanationRecord record;
    Status s = read_record(run.record_path, record);
    run.explanation_read = s.ok();
    // The ranking is taken over only after a good read; explanation_read guards its use in
    // write_dot and in the page's rankings.
    if (s.ok()) run.ranking = explained_ranking(record);
    if (!s.ok()) diagnostics.error(s);
  } else if (exists(run.folder + "/" + kExplanationFile)) {
    // Told once for the run, though each cluster keeps it among its problems.
    diagnostics.warn_once(quoted_path(made.folder) + ": Explicacao.txt without " + kRecordFile +
                          ", as a run of an earlier version writes it: its rankings are not "
                          "shown; run it again with this version to show them");
  }
  return run;
}

// Counts the edges by type under a key of two parts, the type's place in kCountedRelationTypes and
// its name. The map's own order then gives the result: counted types by place and, since std::find
// returns the end for the others and so gives them all the same last place, those by name.
std::vector<RelationTypeCount> type_counts(const GrafoCST& g) {
  std::map<std::pair<size_t, std::string>, int32_t> counts;
  for (const Edge& e : g.edges()) {
    const std::string_view type = g.type_name(e.type);
    auto counted = std::find(kCountedRelationTypes.begin(), kCountedRelationTypes.end(), type);
    ++counts[{static_cast<size_t>(counted - kCountedRelationTypes.begin()), std::string(type)}];
  }
  std::vector<RelationTypeCount> types;
  for (const auto& [key, n] : counts) types.push_back({key.second, n});
  return types;
}

}  // namespace

ExplainedRanking explained_ranking(const ExplanationRecord& record) {
  ExplainedRanking out;
  // Without a summary in the record the window is empty, so no entry below is marked as taken into
  // the summary.
  out.window_end = record.summary ? static_cast<size_t>(record.summary->window_end) : 0;
  for (const InitialEntry& e : record.initial) out.initial.push_back({e.sentence, false, false});
  for (size_t pos = 0; pos < record.final_ranking.size(); ++pos) {
    const FinalEntry& e = record.final_ranking[pos];
    // The window counts positions of the final ranking, removed entries included. With window_end
    // 3 and the entry at 1 removed, the entries at 0 and 2 are in the summary and the one at 3 is
    // not.
    out.final_ranking.push_back({e.sentence, e.removed, pos < out.window_end && !e.removed});
  }
  return out;
}

namespace {

// The first system's summary, as a Summary of g that graph_dot can draw.
Summary summary_in_graph(const GrafoCST& g, const RunCluster& run, Diagnostics& diagnostics) {
  Summary summary;
  for (size_t k = 0; k < run.summary.size(); ++k) {
    // k is the sentence's place in the file's summary and is not renumbered when an earlier
    // sentence is skipped: if the one at 1 is not in the graph, the next still carries 2.
    const SentenceRef ref = run.summary[k].ref;
    NodeId id = g.find_node(ref.document, ref.sentence);
    if (id == kNoNode) {
      diagnostics.warn(quoted_path(run.folder) + ": summary sentence " + sentence_name(ref) +
                       " is not in the graph of cluster " + std::to_string(g.nro_colecao));
      continue;
    }
    summary.sentences.push_back(SummarySentence{id, k, {}});
  }
  return summary;
}

// The final ranking of an explanation, with its removals marked.
Ranking ranking_in_graph(const GrafoCST& g, const ExplainedRanking& explained) {
  // order and removed grow together, so one index serves both. Entries that cannot be placed in
  // the graph are dropped from the two alike.
  std::vector<NodeId> order;
  std::vector<bool> removed;
  // A node may enter the order once; a name that the ranking repeats keeps its first place and
  // that entry's mark.
  std::vector<bool> seen(g.node_count(), false);
  for (const ExplainedRanking::Entry& e : explained.final_ranking) {
    SentenceRef ref;
    if (!parse_sentence_name(e.sentence, ref)) continue;
    NodeId id = g.find_node(ref.document, ref.sentence);
    if (id == kNoNode || seen[id]) continue;
    seen[id] = true;
    order.push_back(id);
    removed.push_back(e.removed);
  }
  Ranking ranking(std::move(order), g.node_count());
  // Positions are those of the shortened order, not of the record. With A, an unknown name, then B
  // removed, the order is A, B and the mark goes to 1, not 2.
  for (size_t pos = 0; pos < removed.size(); ++pos) {
    if (removed[pos]) ranking.mark(pos);
  }
  return ranking;
}

// Each sentence of g marked with each system's summary and removals.
ArcGraph picture_of(const GrafoCST& g, const std::vector<RunCluster>& runs) {
  ArcGraph picture;
  // Sentences are added in NodeId order, so a node's id is also its index in picture.sentences.
  // The marks below and the ends of the relations rely on this.
  for (NodeId id = 0; id < g.node_count(); ++id) {
    const NoSENCST& node = g.node(id);
    picture.sentences.push_back(
        ArcSentence{node.nro_documento, node.nro_sentenca, std::string(node.sentenca), {}});
  }
  // Stops at the first system without a folder. The runs stand before the baselines in the
  // request, so the baselines alone are passed over.
  for (size_t k = 0; k < runs.size() && !runs[k].folder.empty(); ++k) {
    auto mark = [&](int32_t document, int32_t sentence, SentenceMark m) {
      const NodeId id = g.find_node(document, sentence);
      if (id == kNoNode) return;
      std::vector<SentenceMark>& marks = picture.sentences[id].marks;
      // The marks grow only as far as needed: a sentence marked by system 2 alone gets kNone for 0
      // and 1, and an unmarked one keeps an empty list. A list shorter than the number of systems
      // therefore means no mark from the rest.
      if (marks.size() <= k) marks.resize(k + 1, SentenceMark::kNone);
      marks[k] = m;
    };
    // Removals come first and the summary after them, so a sentence found in both ends as
    // kInSummary: what the summary file holds wins over the ranking.
    for (const ExplainedRanking::Entry& e : runs[k].ranking.final_ranking) {
      SentenceRef ref;
      if (e.removed && parse_sentence_name(e.sentence, ref)) {
        mark(ref.document, ref.sentence, SentenceMark::kRemoved);
      }
    }
    for (const TaggedSentence& s : runs[k].summary) {
      mark(s.ref.document, s.ref.sentence, SentenceMark::kInSummary);
    }
  }
  for (const Edge& e : g.edges()) {
    const std::string_view type = g.type_name(e.type);
    // The last field says whether the relation has a direction, hence the negation.
    picture.relations.push_back(
        ArcRelation{e.source, e.target, std::string(type), !is_undirected_type(type)});
  }
  return picture;
}

// Graphviz's text of g, the first system's summary in bold and its
// removals in grey.
void write_dot(GrafoCST& g, ClusterView& view, Diagnostics& diagnostics) {
  // Needs at least one entry in runs. When the first system is a baseline both its flags are
  // false, and the graph is drawn without marks.
  const RunCluster& first = view.runs.front();
  Summary summary;
  if (first.summary_read) {
    summary = summary_in_graph(g, first, diagnostics);
    view.marks_summary = true;
  }
  if (first.explanation_read) {
    // The ranking must be set on g before graph_dot is called below, as the graph is all that
    // carries the removals to it.
    g.ranque = ranking_in_graph(g, first.ranking);
    view.marks_removals = true;
  }
  // A null summary, rather than an empty one, stands for a summary that was not read. The legend
  // is cut out because the page writes its own.
  view.dot =
      without_subgraph(graph_dot(g, view.marks_summary ? &summary : nullptr), "cluster_legend");
}

AnnotationOptions annotation_options(const ExperimentRequest& request) {
  AnnotationOptions options;
  options.max_text_bytes = request.max_input_bytes;
  options.encoding = request.settings.encoding;
  options.canonical_types = request.canonical_types;
  return options;
}

// The graph lives only as long as this call: its counts, types, picture and DOT text are copied
// into the view. view.runs must be filled beforehand, since both drawings take their marks from
// it.
void read_graph(const ExperimentRequest& request, ClusterView& view, Diagnostics& diagnostics) {
  const int32_t n = view.cluster;
  GrafoCST g(n, request.slots);
  RelationCounts counts{};
  Status s =
      load_annotations(annotation_path(request.root, n), segmented_texts_folder(request.root, n), g,
                       counts, diagnostics, annotation_options(request));
  // The view keeps graph_loaded false and an empty dot, so the page says that there is no graph
  // and lay_out_graphs passes the cluster over.
  if (!s.ok()) {
    diagnostics.error(s.followed_by("the cluster has no graph"));
    return;
  }
  view.graph_loaded = true;
  view.nodes = g.node_count();
  view.relations = g.edges().size();
  view.types = type_counts(g);
  view.picture = picture_of(g, view.runs);
  // Comes last because it changes the graph, setting its ranking.
  if (request.graphviz) write_dot(g, view, diagnostics);
}

// The human summaries the scores are made against, read as the scoring
// reads them, to be shown beside the systems'. Nothing is said of a file
// that cannot be read or does not fit the code page: the scoring says it,
// once.
std::vector<ReferenceText> read_references(const EvaluationRequest& scoring, TextEncoding encoding,
                                           int32_t cluster) {
  std::vector<ReferenceText> references;
  std::vector<std::string> paths;
  if (!list_visible_files(reference_folder(scoring, cluster), paths).ok()) return references;
  for (const std::string& path : paths) {
    std::string text;
    // Takes the messages of this reading and is dropped with them at the end of the turn.
    Diagnostics told_by_the_scoring;
    if (!read_text(path, scoring.max_input_bytes, encoding, told_by_the_scoring, text).ok()) {
      continue;
    }
    ReferenceText reference{path, {}};
    size_t start = 0;
    // Cuts the text at its newlines, also taking a last line that has none. A carriage return at a
    // line's end is dropped, and so are lines of blanks: "a\r\n \nb" gives "a" and "b". Leading
    // blanks of a kept line stay.
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string_view line = std::string_view(text).substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (line.find_first_not_of(" \t") != std::string_view::npos) {
        reference.lines.emplace_back(line);
      }
      start = end + 1;
    }
    references.push_back(std::move(reference));
  }
  return references;
}

// scoring is taken by value so that it can be narrowed to this cluster without touching the
// caller's request.
ClusterView read_cluster(const ExperimentRequest& request, EvaluationRequest scoring,
                         const ScoringSettings& settings, int32_t cluster, size_t systems,
                         Tokenizer& tokenizer, Diagnostics& diagnostics) {
  ClusterView view;
  view.cluster = cluster;
  scoring.first = scoring.last = cluster;
  for (size_t k = 0; k < systems; ++k) {
    view.runs.push_back(read_run(scoring, settings.encoding, k, cluster, diagnostics));
  }
  // Must follow the loop over the systems, since the drawings are marked from view.runs.
  read_graph(request, view, diagnostics);
  view.references = read_references(scoring, settings.encoding, cluster);
  Evaluation scored = evaluate(scoring, settings, tokenizer, diagnostics);
  // The request covers one cluster, so the result holds that one or none; with none, scores stays
  // unset and read_experiment lists the cluster as left out.
  if (!scored.clusters.empty()) view.scores = std::move(scored.clusters.front());
  return view;
}

// The position just past the '}' that closes the block opening at dot[open].
size_t block_end(const std::string& dot, size_t open) {
  // Counts braces from open, which must be at a '{', and skips quoted strings, where a brace is
  // only text: in { a [label="}"]; } the brace in the label does not count. A backslash in a
  // string hides the next character, so an escaped quote does not end it. A block that never
  // closes runs to the end of the text.
  int depth = 0;
  for (size_t i = open; i < dot.size(); ++i) {
    if (dot[i] == '"') {
      for (++i; i < dot.size() && dot[i] != '"'; ++i) {
        if (dot[i] == '\\') ++i;
      }
    } else if (dot[i] == '{') {
      ++depth;
    } else if (dot[i] == '}' && --depth == 0) {
      return i + 1;
    }
  }
  return dot.size();
}

}  // namespace

// Warnings and notes do not count against it: a graph left out for its size leaves the cluster
// complete, while a failed layout does not.
bool ClusterView::complete() const {
  return std::none_of(problems.begin(), problems.end(),
                      [](const Diagnostic& d) { return d.severity == Severity::kError; });
}

std::string without_subgraph(const std::string& dot, std::string_view name) {
  // The name is looked for in quotes, as "subgraph" followed by the quoted name; text without it
  // comes back unchanged.
  const std::string opening = "subgraph \"" + std::string(name) + "\"";
  size_t at = dot.find(opening);
  if (at == std::string::npos) return dot;
  size_t open = dot.find('{', at + opening.size());
  if (open == std::string::npos) return dot;
  // The cut takes whole lines, from the start of the line the subgraph opens on to the newline
  // after its closing brace, so that no blank line is left.
  size_t start = dot.rfind('\n', at);
  start = start == std::string::npos ? 0 : start + 1;
  size_t end = block_end(dot, open);
  if (end < dot.size() && dot[end] == '\n') ++end;
  return dot.substr(0, start) + dot.substr(end);
}

EvaluationRequest scoring_request(const ExperimentRequest& request) {
  // Without the clusters of --all: each cluster is scored on its own.
  EvaluationRequest scoring;
  scoring.root = request.root;
  scoring.first = request.first;
  scoring.last = request.last;
  scoring.systems = request.systems;
  scoring.references = request.references;
  scoring.max_input_bytes = request.max_input_bytes;
  return scoring;
}

// Only builds the names and opens nothing, so a path may be of a file that does not exist, such as
// the record of a run made without --explain.
std::vector<std::string> experiment_inputs(const ExperimentRequest& request) {
  const EvaluationRequest scoring = scoring_request(request);
  std::vector<std::string> paths = {kOperatorFile, kCorpusRootFile};
  // A range of 32-bit cluster numbers can hold more of them than a 32-bit count, hence the wider
  // type.
  const int64_t count = run_cluster_count(request.first, request.last, request.clusters);
  for (int64_t i = 0; i < count; ++i) {
    const int32_t cluster = run_cluster_at(request.first, request.clusters, i);
    paths.push_back(annotation_path(request.root, cluster));
    for (size_t k = 0; k < request.systems.size(); ++k) {
      if (request.systems[k].baseline) continue;  // made from the texts, which are read only
      const std::string folder = system_folder(scoring, k, cluster);
      paths.push_back(folder + "/" + annotated_summary_name(cluster, request.systems[k].rate));
      paths.push_back(summary_path(scoring, k, cluster));
      paths.push_back(folder + "/" + kRecordFile);
    }
  }
  return paths;
}

Experiment read_experiment(const ExperimentRequest& request, Tokenizer& tokenizer,
                           Diagnostics& diagnostics, ProgressLine* progress) {
  const EvaluationRequest scoring = scoring_request(request);
  const ScoringSettings& settings = request.settings;
  Experiment e;
  e.first = request.first;
  e.last = request.last;
  e.references = request.references;
  e.graphviz = request.graphviz;
  // Starts from the evaluation before any cluster is scored; the loop then puts each cluster
  // either into clusters or into left_out.
  e.evaluation = unscored(scoring, settings);
  e.rate = e.evaluation.rate;
  e.systems = request.systems;
  const int64_t count = run_cluster_count(request.first, request.last, request.clusters);
  if (progress != nullptr) progress->start(count, "clusters");
  for (int64_t i = 0; i < count; ++i) {
    const int32_t cluster = run_cluster_at(request.first, request.clusters, i);
    // Its messages are kept for its part of the page, and told as they come.
    Diagnostics messages;
    ClusterView view =
        read_cluster(request, scoring, settings, cluster, e.systems.size(), tokenizer, messages);
    // Copied after the cluster is read in full, so that its scoring messages are among its
    // problems too.
    view.problems = messages.messages();
    diagnostics.replay(messages);
    if (view.scores) {
      // A copy, since the view keeps its scores for the cluster's part of the page. It has to be
      // made before the view is moved away below.
      e.evaluation.clusters.push_back(*view.scores);
    } else {
      e.evaluation.left_out.push_back(cluster);
    }
    e.clusters.push_back(std::move(view));
    if (progress != nullptr) progress->advance();
  }
  if (progress != nullptr) progress->finish();
  // Needs the scores of all clusters, so it waits for the end of the loop.
  e.statistics = summarize(e.evaluation);
  return e;
}

void lay_out_graphs(Experiment& experiment, int workers, const LayoutBounds& bounds,
                    Diagnostics& diagnostics, ProgressLine* progress) {
  // drawn[k] and dots[k] belong together, and layouts[k] below is read as the answer to them. The
  // pointers hold because experiment.clusters is not resized here.
  std::vector<ClusterView*> drawn;
  std::vector<std::string> dots;
  for (ClusterView& view : experiment.clusters) {
    if (view.dot.empty()) continue;
    // Either bound is enough to leave the graph out, and a graph just at a bound is drawn: with
    // max_sentences 200, one of 200 sentences passes and one of 201 does not.
    if (view.nodes > static_cast<size_t>(bounds.max_sentences) ||
        view.relations > static_cast<size_t>(bounds.max_relations)) {
      const std::string message = "cluster " + std::to_string(view.cluster) + ": the graph of " +
                                  count_of(view.nodes, "sentence") + " and " +
                                  count_of(view.relations, "relation") +
                                  " is not drawn: it is larger than --max-sentences " +
                                  std::to_string(bounds.max_sentences) + " or --max-relations " +
                                  std::to_string(bounds.max_relations) + " allow";
      diagnostics.note(message);
      // Added to the cluster's problems by hand, because read_experiment has already taken its
      // messages. The same holds for the layout errors below.
      view.problems.push_back(Diagnostic{Severity::kNote, "", 0, message, false});
      continue;
    }
    drawn.push_back(&view);
    dots.push_back(view.dot);
  }
  std::vector<Layout> layouts = layout_graphs(dots, workers, progress, bounds.seconds);
  for (size_t k = 0; k < drawn.size(); ++k) {
    if (layouts[k].status.ok()) {
      drawn[k]->svg = std::move(layouts[k].svg);
      continue;
    }
    const std::string message = "cluster " + std::to_string(drawn[k]->cluster) +
                                ": the graph cannot be drawn: " + layouts[k].status.message();
    diagnostics.error(message);
    // As an error, this makes the cluster's complete() false, and the page then marks it as
    // incomplete.
    drawn[k]->problems.push_back(Diagnostic{Severity::kError, "", 0, message, false});
  }
}

}  // namespace tessela
