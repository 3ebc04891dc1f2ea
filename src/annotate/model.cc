/*
 * Reads a relation model from JSON and applies it to the features of a sentence pair. read_model()
 * loads the file and parse_model() checks its format, its feature names and its numbers before
 * handing over a Model; predict() then scores each type with its logistic weights and returns
 * those that reach their thresholds, strongest first. predict() does no checks of its own: it
 * relies on the vector sizes, positive scales and threshold range that parse_model() enforces.
 */
#include "annotate/model.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/json.h"
#include "base/strings.h"
#include "files/text_file.h"

namespace tessela {

namespace {

constexpr std::string_view kFormat = "tessela-annotate model";
constexpr uint64_t kMaxModelBytes = 16 << 20;

// The whole text must be consumed, and from_chars() accepts "inf" and "nan", hence the test for a
// finite value.
Status number_of(const JsonValue& v, std::string_view what, double& out) {
  if (v.type != JsonValue::Type::kNumber) return Status::Error(std::string(what) + " is no number");
  const char* end = v.text.data() + v.text.size();
  auto [ptr, ec] = std::from_chars(v.text.data(), end, out);
  if (ec != std::errc() || ptr != end || !std::isfinite(out)) {
    return Status::Error(std::string(what) + ": " + in_quotes(v.text) + " is no finite number");
  }
  return Status();
}

// v is null when the key is missing. The size must match exactly, because score() and predict()
// index these vectors and the features together without bounds checks. On failure out may be
// partly filled.
Status numbers_of(const JsonValue* v, std::string_view what, size_t size,
                  std::vector<double>& out) {
  if (v == nullptr || v->type != JsonValue::Type::kArray) {
    return Status::Error(std::string(what) + " is missing or no array");
  }
  if (v->items.size() != size) {
    return Status::Error(std::string(what) + " has " + std::to_string(v->items.size()) +
                         " numbers, not " + std::to_string(size));
  }
  out.clear();
  for (const JsonValue& item : v->items) {
    double x = 0;
    if (Status s = number_of(item, what, x); !s.ok()) return s;
    out.push_back(x);
  }
  return Status();
}

// Weights are tied to features by position alone, so the names must agree in order as well as in
// content; a reordered list would load and score the wrong features.
template <size_t N>
Status check_names(const JsonValue* v, std::string_view what,
                   const std::array<std::string_view, N>& expected) {
  if (v == nullptr || v->type != JsonValue::Type::kArray) {
    return Status::Error(std::string(what) + " is missing or no array");
  }
  bool same = v->items.size() == N;
  // Testing same first keeps the loop from indexing items when the sizes differ.
  for (size_t i = 0; same && i < N; ++i) {
    same = v->items[i].type == JsonValue::Type::kString && v->items[i].text == expected[i];
  }
  if (!same) {
    return Status::Error(std::string(what) +
                         " are not those this program computes: the model was fit for "
                         "another version");
  }
  return Status();
}

Status weights_of(const JsonValue* v, std::string_view what, size_t size, LogisticWeights& out) {
  if (v == nullptr || v->type != JsonValue::Type::kObject) {
    return Status::Error(std::string(what) + " is missing or no object");
  }
  if (Status s = numbers_of(v->find("weights"), std::string(what) + " weights", size, out.weights);
      !s.ok()) {
    return s;
  }
  const JsonValue* bias = v->find("bias");
  if (bias == nullptr) return Status::Error(std::string(what) + " has no bias");
  return number_of(*bias, std::string(what) + " bias", out.bias);
}

Status type_of(const JsonValue& v, TypeModel& out) {
  const JsonValue* name = v.find("type");
  if (v.type != JsonValue::Type::kObject || name == nullptr ||
      name->type != JsonValue::Type::kString || name->text.empty()) {
    return Status::Error("a type without its name");
  }
  out.type = name->text;
  const std::string what = "type " + in_quotes(out.type);
  if (Status s =
          weights_of(v.find("presence"), what + " presence", kSymmetricFeatures, out.presence);
      !s.ok()) {
    return s;
  }
  const JsonValue* threshold = v.find("threshold");
  if (threshold == nullptr) return Status::Error(what + " has no threshold");
  if (Status s = number_of(*threshold, what + " threshold", out.threshold); !s.ok()) return s;
  // Both ends are refused because logit() is infinite at 0 and at 1.
  if (out.threshold <= 0 || out.threshold >= 1) {
    return Status::Error(what + " threshold is not between 0 and 1");
  }
  const JsonValue* direction = v.find("direction");
  // A type with a null direction or none is undirected: out.direction stays empty and predict()
  // leaves a_is_source alone.
  if (direction != nullptr && direction->type != JsonValue::Type::kNull) {
    LogisticWeights w;
    if (Status s = weights_of(direction, what + " direction", kDirectionFeatures, w); !s.ok()) {
      return s;
    }
    out.direction = std::move(w);
  }
  return Status();
}

// Turns a probability into the log-odds that score() yields: 0.5 gives 0 and 0.8 gives ln 4, about
// 1.386. p must lie strictly between 0 and 1.
double logit(double p) { return std::log(p / (1 - p)); }

}  // namespace

// x must hold at least as many values as there are weights. The result is log-odds, not a
// probability.
double LogisticWeights::score(const double* x) const {
  double z = bias;
  for (size_t i = 0; i < weights.size(); ++i) z += weights[i] * x[i];
  return z;
}

std::vector<PredictedRelation> predict(const Model& model, const PairFeatures& features) {
  SymmetricFeatures x = features.symmetric;
  // The presence weights apply to standardized features. The direction features are used below as
  // they come, without mean or scale.
  for (size_t i = 0; i < x.size(); ++i) x[i] = (x[i] - model.mean[i]) / model.scale[i];
  std::vector<PredictedRelation> found;
  for (const TypeModel& t : model.types) {
    // Comparing log-odds gives the same answer as comparing the probability with the threshold.
    // With threshold 0.8, a score of 2 leaves a margin of about 0.614 and is kept, while a score
    // of 1 leaves about -0.386 and is dropped. Measuring from each type's own threshold also lets
    // types with different thresholds be ranked together.
    const double margin = t.presence.score(x.data()) - logit(t.threshold);
    if (margin < 0) continue;
    PredictedRelation r;
    r.type = t.type;
    r.margin = margin;
    // A score of 0 is even odds, and such a tie names a as the source.
    if (t.direction) r.a_is_source = t.direction->score(features.direction.data()) >= 0;
    found.push_back(r);
  }
  // Stable, so types with equal margins keep the order of the model file, which decides who stays
  // when the list is cut.
  std::stable_sort(
      found.begin(), found.end(),
      [](const PredictedRelation& a, const PredictedRelation& b) { return a.margin > b.margin; });
  if (found.size() > static_cast<size_t>(model.max_types)) found.resize(model.max_types);
  return found;
}

Status parse_model(std::string_view json, Model& model) {
  JsonValue root;
  if (Status s = parse_json(json, root); !s.ok()) return s;
  if (root.type != JsonValue::Type::kObject) return Status::Error("the model is no object");
  const JsonValue* format = root.find("format");
  if (format == nullptr || format->type != JsonValue::Type::kString || format->text != kFormat) {
    return Status::Error("no \"format\": " + json_quoted(kFormat) + ": not a model file");
  }
  // Filled apart from the caller's model, which is replaced only at the end, so a failed parse
  // leaves it unchanged.
  Model made;
  if (Status s = check_names(root.find("symmetric_features"), "the symmetric features",
                             symmetric_feature_names());
      !s.ok()) {
    return s;
  }
  if (Status s = check_names(root.find("direction_features"), "the direction features",
                             direction_feature_names());
      !s.ok()) {
    return s;
  }
  if (Status s = numbers_of(root.find("mean"), "mean", kSymmetricFeatures, made.mean); !s.ok()) {
    return s;
  }
  if (Status s = numbers_of(root.find("scale"), "scale", kSymmetricFeatures, made.scale); !s.ok()) {
    return s;
  }
  // predict() divides by each scale, so a zero would give infinities or NaN.
  if (std::any_of(made.scale.begin(), made.scale.end(), [](double x) { return !(x > 0); })) {
    return Status::Error("a scale is not above 0");
  }
  const JsonValue* max_types = root.find("max_types");
  // Without "max_types" a pair gets at most one relation. The range is checked on the double,
  // before the cast, so 2.5, 0 and 15 are refused instead of being cut to fit.
  double most = 1;
  if (max_types != nullptr) {
    if (Status s = number_of(*max_types, "max_types", most); !s.ok()) return s;
    if (most < 1 || most > 14 || most != std::floor(most)) {
      return Status::Error("max_types is not a whole number from 1 to 14");
    }
  }
  made.max_types = static_cast<int32_t>(most);
  const JsonValue* types = root.find("types");
  if (types == nullptr || types->type != JsonValue::Type::kArray) {
    return Status::Error("\"types\" is missing or no array");
  }
  // An empty array is accepted; predict() then finds no relation for any pair.
  for (const JsonValue& t : types->items) {
    TypeModel type;
    if (Status s = type_of(t, type); !s.ok()) return s;
    made.types.push_back(std::move(type));
  }
  model = std::move(made);
  return Status();
}

Status read_model(const std::string& path, Model& model) {
  std::string bytes;
  if (Status s = read_file(path, kMaxModelBytes, bytes); !s.ok()) {
    return s.context("cannot read the model").in_file(path);
  }
  if (Status s = parse_model(bytes, model); !s.ok()) {
    return s.context("not a model of this program").in_file(path);
  }
  return Status();
}

}  // namespace tessela
