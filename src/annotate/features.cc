/*
 * Measures how two sentences resemble each other and how they differ, as numbers for a model.
 * Profiler::profile reduces one sentence to word lists, stems, numbers, names and counts of cue
 * words; pair_features then compares two profiles without going back to the text. The symmetric
 * features stay the same when the two sentences change places, while the direction features change
 * sign, which lets them tell which sentence is the source. Profiler::create must succeed before
 * profile is used, since it sets up the tokenizer that makes the stems. Sentences are expected in
 * Windows-1252, as the tests for capitals and quotation marks look at single bytes.
 */
#include "annotate/features.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace tessela {

namespace {

// Function words, left out of the stems the lexical measures compare: they
// say nothing of what a sentence is about.
const std::unordered_set<std::string>& function_words() {
  // Built on the first call and shared from then on, like the lists below. A word here is dropped
  // from the stems but stays in the folded words, so "segundo" or "sem" can still count as a cue
  // in another list.
  static const std::unordered_set<std::string> words = {
      "a",      "à",     "às",     "ao",     "aos",     "as",      "o",      "os",     "um",
      "uma",    "uns",   "umas",   "de",     "do",      "da",      "dos",    "das",    "dum",
      "duma",   "em",    "no",     "na",     "nos",     "nas",     "num",    "numa",   "por",
      "pelo",   "pela",  "pelos",  "pelas",  "para",    "pra",     "com",    "sem",    "sob",
      "sobre",  "entre", "até",    "após",   "desde",   "contra",  "e",      "ou",     "mas",
      "nem",    "que",   "se",     "como",   "quando",  "onde",    "porque", "pois",   "já",
      "também", "ainda", "mais",   "menos",  "muito",   "muitos",  "muita",  "muitas", "só",
      "seu",    "sua",   "seus",   "suas",   "ele",     "ela",     "eles",   "elas",   "lhe",
      "lhes",   "isso",  "isto",   "este",   "esta",    "estes",   "estas",  "esse",   "essa",
      "esses",  "essas", "aquele", "aquela", "aqueles", "aquelas", "qual",   "quais",  "é",
      "foi",    "foram", "ser",    "são",    "era",     "eram",    "está",   "estão",  "estava",
      "tem",    "têm",   "ter",    "há",     "havia",   "seria",   "sido",   "sendo",  "estar",
      "não",    "sim",   "the",    "of",     "cerca",   "segundo", "disse",  "ao",     "pelo"};
  return words;
}

bool listed(const std::unordered_set<std::string>& list, const std::string& word) {
  return list.find(word) != list.end();
}

// Words that place a sentence in time. The cue lists may overlap: "anos" also counts for
// anteriority and "amanhã" for the future, so one word can raise two counts.
const std::unordered_set<std::string>& temporal_words() {
  static const std::unordered_set<std::string> words = {
      "ontem",      "hoje",         "amanhã",  "anteontem", "feira",    "sábado",    "domingo",
      "janeiro",    "fevereiro",    "março",   "abril",     "maio",     "junho",     "julho",
      "agosto",     "setembro",     "outubro", "novembro",  "dezembro", "madrugada", "manhã",
      "tarde",      "noite",        "semana",  "semanas",   "mês",      "meses",     "ano",
      "anos",       "dia",          "dias",    "horas",     "hora",     "depois",    "agora",
      "atualmente", "recentemente", "ontem",   "desta",     "deste",    "nesta",     "neste"};
  return words;
}

// Words that point back to earlier events. Profiler::profile adds the years found among the
// numbers to the count of these.
const std::unordered_set<std::string>& anteriority_words() {
  static const std::unordered_set<std::string> words = {
      "havia",   "haviam",    "tinha",    "tinham",   "antes",     "anteriormente",
      "passado", "passada",   "anterior", "desde",    "outrora",   "última",
      "último",  "primeira",  "ocorrido", "ocorrida", "aconteceu", "lembrar",
      "lembra",  "histórico", "décadas",  "década",   "anos"};
  return words;
}

const std::unordered_set<std::string>& future_words() {
  static const std::unordered_set<std::string> words = {
      "vai",     "vão",     "irá",      "irão",     "deverá",     "deverão",  "poderá",
      "poderão", "será",    "serão",    "terá",     "terão",      "pretende", "pretendem",
      "próximo", "próxima", "próximos", "próximas", "amanhã",     "devem",    "deve",
      "planeja", "prevê",   "previsto", "prevista", "continuará", "haverá"};
  return words;
}

// Words that attribute a statement to someone. They are matched as whole words, so each inflected
// form needs its own entry.
const std::unordered_set<std::string>& reporting_words() {
  static const std::unordered_set<std::string> words = {
      "disse",      "disseram",    "diz",         "dizem",      "afirmou",   "afirmaram",
      "afirma",     "afirmam",     "declarou",    "declararam", "declara",   "informou",
      "informaram", "informa",     "explicou",    "contou",     "relatou",   "anunciou",
      "anunciaram", "confirmou",   "confirmaram", "garantiu",   "admitiu",   "ressaltou",
      "destacou",   "acrescentou", "comentou",    "revelou",    "alertou",   "avaliou",
      "apontou",    "lembrou",     "negou",       "segundo",    "conforme",  "acordo",
      "criticou",   "defendeu",    "reconheceu",  "observou",   "assegurou", "disse-",
      "afirmando",  "dizendo",     "acredita",    "acreditam",  "adiantou",  "frisou",
      "salientou",  "argumentou",  "sustentou",   "opinou",     "concluiu",  "ponderou"};
  return words;
}

// "nem", "sem" and "não" are function words too; they are found because the count runs over the
// folded words and not over the stems.
const std::unordered_set<std::string>& negation_words() {
  static const std::unordered_set<std::string> words = {
      "não", "nunca", "jamais", "nenhum", "nenhuma", "nada", "ninguém", "nem", "negou", "sem"};
  return words;
}

// Pairs of word beginnings whose meanings oppose: a sentence with one and
// another with the other may contradict each other.
constexpr std::pair<std::string_view, std::string_view> kAntonyms[] = {
    {"aument", "diminu"},   {"aument", "reduz"},    {"alta", "queda"},    {"sub", "caí"},
    {"ganh", "perd"},       {"vitória", "derrota"}, {"vence", "perde"},   {"aprov", "rejeit"},
    {"confirm", "desment"}, {"viv", "mort"},        {"sobreviv", "morr"}, {"abert", "fechad"},
    {"acert", "err"},       {"culpad", "inocent"},  {"presos", "soltos"}, {"maior", "menor"}};

bool has_prefix(const std::vector<std::string>& words, std::string_view prefix) {
  // rfind with position 0 can match at the start of the word alone, so "aument" fits "aumentou"
  // but would not be found in the middle of a word.
  return std::any_of(words.begin(), words.end(),
                     [&](const std::string& w) { return w.rfind(prefix, 0) == 0; });
}

bool has_antonyms(const SentenceProfile& a, const SentenceProfile& b) {
  for (const auto& [one, other] : kAntonyms) {
    // Tried both ways round, so the result does not depend on which sentence is a. With "aumentou"
    // in one and "diminuiu" in the other the first pair matches; both words in the same sentence
    // do not count by themselves.
    if ((has_prefix(a.folded, one) && has_prefix(b.folded, other)) ||
        (has_prefix(a.folded, other) && has_prefix(b.folded, one))) {
      return true;
    }
  }
  return false;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Besides A to Z, the accented capitals of Windows-1252 lie from 0xC0 to 0xDE, with the
// multiplication sign 0xD7 among them. The parameter is unsigned because a plain char may be
// negative for these bytes.
bool is_capital(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
}

// Numbers as written, a period or comma inside kept ("3.043", "1,5").
std::vector<std::string> find_numbers(std::string_view s) {
  std::vector<std::string> numbers;
  size_t i = 0;
  while (i < s.size()) {
    if (!is_digit(s[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    // A period or comma belongs to the number when a digit follows it, so "1,5." gives "1,5" and
    // the full stop is left. The size test comes before the look at the next byte, which keeps a
    // mark at the end of the sentence from reading past it.
    while (end < s.size() && (is_digit(s[end]) || ((s[end] == '.' || s[end] == ',') &&
                                                   end + 1 < s.size() && is_digit(s[end + 1])))) {
      ++end;
    }
    numbers.emplace_back(s.substr(i, end - i));
    i = end;
  }
  return numbers;
}

// Words written with a capital that do not open the sentence: the names of
// people, places and bodies.
std::vector<std::string> find_names(std::string_view s, Tokenizer& plain) {
  std::vector<std::string> names;
  size_t i = 0;
  bool first = true;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // Opening marks are skipped without clearing first, so in a sentence that begins with a
    // quotation mark the word after it still counts as the opening one.
    if (c == ' ' || c == '"' || c == '(' || c == ',' || c == '-') {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < s.size() && s[end] != ' ') ++end;
    // The opening word is passed over even when it is a name, since its capital proves nothing. In
    // "O presidente Lula viajou" the capital O is skipped and "Lula" is taken.
    if (!first && is_capital(c)) {
      // The piece runs up to the next space and may carry a comma or a hyphen; the tokenizer
      // splits it, so one piece may add several names.
      for (std::string& w : plain.words(s.substr(i, end - i))) names.push_back(std::move(w));
    }
    first = false;
    i = end;
  }
  return names;
}

// Counts occurrences, so a listed word used twice adds two.
int32_t count_listed(const std::vector<std::string>& words,
                     const std::unordered_set<std::string>& list) {
  return static_cast<int32_t>(std::count_if(words.begin(), words.end(),
                                            [&](const std::string& w) { return listed(list, w); }));
}

// Works on the written form: "1998" is a year, "2.000" is not because of its period, and a plain
// quantity such as "2000" counts as one.
bool is_year(const std::string& number) {
  return number.size() == 4 && (number.rfind("19", 0) == 0 || number.rfind("20", 0) == 0);
}

template <class T>
std::set<T> as_set(const std::vector<T>& items) {
  return std::set<T>(items.begin(), items.end());
}

template <class T>
size_t shared(const std::set<T>& a, const std::set<T>& b) {
  // The size of the intersection; count on a set is 0 or 1.
  size_t n = 0;
  for (const T& x : a) n += b.count(x);
  return n;
}

// An empty sentence or an empty set gives 0 here in place of a division by zero, so the features
// stay finite.
double ratio(double num, double den) { return den > 0 ? num / den : 0.0; }

// Compares word counts, so repeats matter here, unlike in the set measures. For x x y against x z:
// dot = 2*1 = 2, na = 4 + 1 = 5, nb = 1 + 1 = 2, and the result is 2 / sqrt(10), about 0.63. An
// empty list gives 0.
double cosine(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::unordered_map<std::string, double> ta;
  std::unordered_map<std::string, double> tb;
  for (const std::string& w : a) ta[w] += 1;
  for (const std::string& w : b) tb[w] += 1;
  double dot = 0;
  double na = 0;
  double nb = 0;
  for (const auto& [w, n] : ta) {
    na += n * n;
    if (auto it = tb.find(w); it != tb.end()) dot += n * it->second;
  }
  for (const auto& [w, n] : tb) nb += n * n;
  return na > 0 && nb > 0 ? dot / std::sqrt(na * nb) : 0.0;
}

std::vector<std::string> bigrams(const std::vector<std::string>& words) {
  std::vector<std::string> out;
  // The bound is written i + 1 < size because size - 1 would wrap round for an empty list. A list
  // of one word has no bigrams.
  for (size_t i = 0; i + 1 < words.size(); ++i) out.push_back(words[i] + ' ' + words[i + 1]);
  return out;
}

double indicator(bool b) { return b ? 1.0 : 0.0; }
// Reduces a count to whether there is any, so the difference of two such values is -1, 0 or 1:
// three cue words against one gives 0.
double at_most_one(int32_t n) { return n > 0 ? 1.0 : 0.0; }

}  // namespace

// Name i belongs to value i of the symmetric list in pair_features. The two are matched by
// position alone, so a feature added, removed or moved in one must be changed likewise in the
// other.
const std::array<std::string_view, kSymmetricFeatures>& symmetric_feature_names() {
  static const std::array<std::string_view, kSymmetricFeatures> names = {"cosine",
                                                                         "cosine_squared",
                                                                         "containment_max",
                                                                         "containment_max_squared",
                                                                         "containment_min",
                                                                         "jaccard",
                                                                         "bigram_jaccard",
                                                                         "bigram_containment_max",
                                                                         "length_ratio",
                                                                         "shorter_length_log",
                                                                         "longer_length_log",
                                                                         "shared_numbers",
                                                                         "numbers_differ",
                                                                         "numbers_differ_overlap",
                                                                         "shared_names",
                                                                         "identical",
                                                                         "first_position",
                                                                         "second_position",
                                                                         "both_leads",
                                                                         "relative_position_gap",
                                                                         "temporal_either",
                                                                         "temporal_one",
                                                                         "anteriority_either",
                                                                         "future_either",
                                                                         "reporting_either",
                                                                         "reporting_one",
                                                                         "quotation_either",
                                                                         "negation_one",
                                                                         "antonyms",
                                                                         "cluster_pairs_log"};
  return names;
}

// Runs parallel to the direction list in pair_features, under the same rule of equal positions.
const std::array<std::string_view, kDirectionFeatures>& direction_feature_names() {
  static const std::array<std::string_view, kDirectionFeatures> names = {
      "length_log_ratio", "covers",    "earlier_position",
      "document_order",   "temporal",  "anteriority",
      "future",           "reporting", "quotation",
      "numbers",          "names"};
  return names;
}

Status Profiler::create(Profiler& out) {
  TokenizerOptions options;
  options.stopwords = function_words();
  options.stem = true;
  // Built aside and moved into out at the end, so a failure to set up the tokenizer leaves the
  // caller's profiler as it was.
  Profiler made;
  if (Status s = Tokenizer::create(std::move(options), made.stems_); !s.ok()) return s;
  out = std::move(made);
  return Status();
}

// Fills what the sentence alone can tell. The document, the sentence number, the position and the
// length of the document are left to the caller, and pair_features reads all of them but the
// sentence number.
SentenceProfile Profiler::profile(std::string_view sentence) {
  SentenceProfile p;
  p.folded = split_words(sentence);
  p.words = static_cast<int32_t>(p.folded.size());
  p.stems = stems_.words(sentence);
  p.numbers = find_numbers(sentence);
  // Names go through a tokenizer of their own, not through stems_, which is set to stem and to
  // leave out function words.
  Tokenizer plain;
  p.names = find_names(sentence, plain);
  p.temporal = count_listed(p.folded, temporal_words());
  // A year counts as a sign of anteriority like a listed word: "desde 1998" gives 2, one for
  // "desde" and one for the year.
  p.anteriority = count_listed(p.folded, anteriority_words()) +
                  static_cast<int32_t>(std::count_if(p.numbers.begin(), p.numbers.end(), is_year));
  p.future = count_listed(p.folded, future_words());
  p.reporting = count_listed(p.folded, reporting_words());
  p.negation = count_listed(p.folded, negation_words());
  // Bytes 0x93 and 0x94 are the curly double quotation marks of Windows-1252. In UTF-8 the same
  // bytes occur inside other characters, such as "Ó", and would be taken for quotations.
  p.quotation = sentence.find('"') != std::string_view::npos ||
                sentence.find('\x93') != std::string_view::npos ||
                sentence.find('\x94') != std::string_view::npos;
  return p;
}

PairFeatures pair_features(const SentenceProfile& a, const SentenceProfile& b,
                           int64_t cluster_pairs) {
  // Sets, so a repeated stem counts once in the overlap measures; the cosine below takes the full
  // lists.
  const std::set<std::string> sa = as_set(a.stems);
  const std::set<std::string> sb = as_set(b.stems);
  const double common = static_cast<double>(shared(sa, sb));
  // With 5 stems in a, 4 in b and 3 in common, in_a is 3/5 = 0.6 and in_b is 3/4 = 0.75. The
  // containment features are then 0.75 and 0.6, and the Jaccard value is 3 / (5 + 4 - 3) = 0.5.
  const double in_a = ratio(common, static_cast<double>(sa.size()));  // of a, in b
  const double in_b = ratio(common, static_cast<double>(sb.size()));
  const std::set<std::string> ba = as_set(bigrams(a.stems));
  const std::set<std::string> bb = as_set(bigrams(b.stems));
  const double common_bigrams = static_cast<double>(shared(ba, bb));
  const std::set<std::string> na = as_set(a.numbers);
  const std::set<std::string> nb = as_set(b.numbers);
  const size_t common_numbers = shared(na, nb);
  // True when both sentences have numbers and the sets are not equal: {10, 20} against {10}
  // differs, but a sentence without numbers never differs from another.
  const bool numbers_differ =
      !na.empty() && !nb.empty() && (common_numbers < na.size() || common_numbers < nb.size());
  const std::set<std::string> ma = as_set(a.names);
  const std::set<std::string> mb = as_set(b.names);
  const double common_names = static_cast<double>(shared(ma, mb));
  const double shorter = std::min(a.words, b.words);
  const double longer = std::max(a.words, b.words);
  const double pa = a.position;
  const double pb = b.position;
  const double cos = cosine(a.stems, b.stems);
  const double cmax = std::max(in_a, in_b);
  // Scales the position to 0 for the first line and 1 for the last, so documents of unequal length
  // compare: position 4 of 9 lines is 4/8 = 0.5. The max keeps the divisor at 1 for a document of
  // one line.
  const double rel_a = ratio(pa, std::max(1, a.sentences_in_document - 1));
  const double rel_b = ratio(pb, std::max(1, b.sentences_in_document - 1));

  PairFeatures f;
  // Each value must come out the same with a and b exchanged, hence the min, max, "either" and
  // "one but not the other" forms. The divisors bring the logarithms and counts to a scale near
  // that of the ratios: 20 words give ln(21) / 4, about 0.76, and 26 pairs give ln(27) / 8, about
  // 0.41. Shared numbers stop counting at 3, so 2 give 0.67 and 5 give 1. Sentences are identical
  // by their folded words, and two empty ones are not.
  f.symmetric = {cos,
                 cos * cos,
                 cmax,
                 cmax * cmax,
                 std::min(in_a, in_b),
                 ratio(common, static_cast<double>(sa.size() + sb.size()) - common),
                 ratio(common_bigrams, static_cast<double>(ba.size() + bb.size()) - common_bigrams),
                 ratio(common_bigrams, static_cast<double>(std::min(ba.size(), bb.size()))),
                 ratio(shorter, longer),
                 std::log1p(shorter) / 4.0,
                 std::log1p(longer) / 4.0,
                 std::min<double>(3, static_cast<double>(common_numbers)) / 3.0,
                 indicator(numbers_differ),
                 indicator(numbers_differ) * cmax,
                 ratio(common_names, static_cast<double>(ma.size() + mb.size()) - common_names),
                 indicator(a.folded == b.folded && !a.folded.empty()),
                 1.0 / (1.0 + std::min(pa, pb)),
                 1.0 / (1.0 + std::max(pa, pb)),
                 indicator(pa == 0 && pb == 0),
                 std::fabs(rel_a - rel_b),
                 indicator(a.temporal > 0 || b.temporal > 0),
                 indicator((a.temporal > 0) != (b.temporal > 0)),
                 indicator(a.anteriority > 0 || b.anteriority > 0),
                 indicator(a.future > 0 || b.future > 0),
                 indicator(a.reporting > 0 || b.reporting > 0),
                 indicator((a.reporting > 0) != (b.reporting > 0)),
                 indicator(a.quotation || b.quotation),
                 indicator((a.negation > 0) != (b.negation > 0)),
                 indicator(has_antonyms(a, b)),
                 std::log1p(static_cast<double>(cluster_pairs)) / 8.0};
  // Each value changes sign when a and b are exchanged, and a positive one means that a has more
  // of the quality or comes earlier. "covers" is in_b - in_a, so it is positive when a holds a
  // larger share of b than b of a: 0.75 - 0.6 = 0.15. The 1 added to the word counts keeps the
  // logarithm defined for an empty sentence. Positions 0 and 4 give 1 - 0.2 = 0.8. Numbers and
  // names are counted with repeats up to 3 and 5: 4 numbers against 1 give (3 - 1) / 3, about
  // 0.67.
  f.direction = {std::log((1.0 + a.words) / (1.0 + b.words)),
                 in_b - in_a,
                 1.0 / (1.0 + pa) - 1.0 / (1.0 + pb),
                 a.document < b.document   ? 1.0
                 : a.document > b.document ? -1.0
                                           : 0.0,
                 at_most_one(a.temporal) - at_most_one(b.temporal),
                 at_most_one(a.anteriority) - at_most_one(b.anteriority),
                 at_most_one(a.future) - at_most_one(b.future),
                 at_most_one(a.reporting) - at_most_one(b.reporting),
                 indicator(a.quotation) - indicator(b.quotation),
                 (std::min<double>(3, static_cast<double>(a.numbers.size())) -
                  std::min<double>(3, static_cast<double>(b.numbers.size()))) /
                     3.0,
                 (std::min<double>(5, static_cast<double>(a.names.size())) -
                  std::min<double>(5, static_cast<double>(b.names.size()))) /
                     5.0};
  return f;
}

}  // namespace tessela
