// The classifier that turns a pair's features into CST relations: for each
// relation type a logistic regression over the symmetric features, with
// the threshold its probability must reach, and for a directed type a
// second one over the direction features that says which sentence is the
// source. A model is data, fit by scripts/fit-annotate and read from a
// JSON file (share/tessela/annotate/cues.json and lexical.json once
// installed).
//
// Threads: a Model is a plain value; predict() only reads it and may be
// called from several threads at once.
#ifndef TESSELA_ANNOTATE_MODEL_H_
#define TESSELA_ANNOTATE_MODEL_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "annotate/features.h"
#include "base/status.h"

namespace tessela {

struct LogisticWeights {
  std::vector<double> weights;
  double bias = 0;

  // The log-odds of x.
  double score(const double* x) const;
};

struct TypeModel {
  std::string type;  // "Overlap"
  LogisticWeights presence;
  double threshold = 0.5;  // the probability presence must reach
  // The probability that a is the source, for a directed type; without it
  // the pair is written from the lower document to the higher.
  std::optional<LogisticWeights> direction;
};

struct Model {
  std::vector<double> mean;   // of each symmetric feature, subtracted first
  std::vector<double> scale;  // then divided by
  int32_t max_types = 1;      // the most types predicted for one pair
  std::vector<TypeModel> types;
};

// One relation predicted for a pair (a, b).
struct PredictedRelation {
  std::string_view type;  // a view into the model's type name
  bool a_is_source = true;
  double margin = 0;  // log-odds above the threshold's
};

// The relations of a pair, most certain first: each type whose
// probability reaches its threshold, at most max_types of them.
std::vector<PredictedRelation> predict(const Model& model, const PairFeatures& features);

// Parses a model file's text. Fails, saying what is wrong, when it is not
// a model of these features (their names are compared with
// symmetric_feature_names() and direction_feature_names()) or not JSON.
Status parse_model(std::string_view json, Model& model);

// Reads and parses the model file at path; the message names the file.
Status read_model(const std::string& path, Model& model);

}  // namespace tessela

#endif  // TESSELA_ANNOTATE_MODEL_H_
