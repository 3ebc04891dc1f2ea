#include "app/batch.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>

#include "corpus/codepage.h"
#include "corpus/diagnostics.h"
#include "corpus/driver.h"
#include "operators/loader.h"

namespace {

// The whole text as a decimal integer with an optional sign.
bool parse_int32(const std::string& text, int32_t& value) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i++] == '-';
  }
  if (i == text.size()) return false;
  int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > int64_t{std::numeric_limits<int32_t>::max()} + 1) {
      return false;
    }
  }
  int64_t v = negative ? -magnitude : magnitude;
  if (v > std::numeric_limits<int32_t>::max()) return false;
  value = static_cast<int32_t>(v);
  return true;
}

class Parser {
 public:
  Parser(const std::vector<std::string>& args, BatchOptions& options,
         std::string& why)
      : args_(args), options_(options), why_(why) {}

  bool parse() {
    options_ = BatchOptions();
    bool have_first = false, have_last = false, have_rate = false,
         have_slots = false, have_folder = false;
    while (next_ < args_.size()) {
      const std::string& option = args_[next_++];
      std::string value;
      if (option == "--help") {
        options_.help = true;
        return true;
      } else if (option == "--rerank") {
        options_.flag = 1;
      } else if (option == "--first") {
        if (!once(have_first, option) || !take_value(option, value) ||
            !cluster(option, value, options_.first)) {
          return false;
        }
      } else if (option == "--last") {
        if (!once(have_last, option) || !take_value(option, value) ||
            !cluster(option, value, options_.last)) {
          return false;
        }
      } else if (option == "--operator") {
        if (!take_value(option, value)) return false;
        if (value.empty()) return fail("--operator: the name is empty");
        // Operator names are kept in the corpus's code page, as the
        // operator file's loader stores them.
        options_.operators.push_back(utf8_to_cp1252(value));
      } else if (option == "--rate") {
        if (!once(have_rate, option) || !take_value(option, value) ||
            !rate(value)) {
          return false;
        }
      } else if (option == "--slots") {
        if (!once(have_slots, option) || !take_value(option, value) ||
            !slots(value)) {
          return false;
        }
      } else if (option == "-C") {
        if (!once(have_folder, option) || !take_value(option, value)) {
          return false;
        }
        if (value.empty()) return fail("-C: the folder name is empty");
        options_.folder = value;
      } else if (!option.empty() && option[0] == '-') {
        return fail("unknown option " + in_quotes(option));
      } else {
        return fail("unexpected argument " + in_quotes(option));
      }
    }
    if (!have_first) return fail("option --first is required");
    if (!have_last) options_.last = options_.first;
    return true;
  }

 private:
  bool fail(std::string why) {
    why_ = std::move(why);
    return false;
  }

  bool once(bool& seen, const std::string& option) {
    if (seen) return fail("option " + option + " is given twice");
    seen = true;
    return true;
  }

  bool take_value(const std::string& option, std::string& value) {
    if (next_ == args_.size()) return fail("option " + option + " needs a value");
    value = args_[next_++];
    return true;
  }

  bool cluster(const std::string& option, const std::string& value,
               int32_t& number) {
    if (parse_int32(value, number)) return true;
    return fail(option + ": " + in_quotes(value) +
                " is not a whole number of 32 bits");
  }

  bool rate(const std::string& value) {
    // strtof skips leading white space and reads only a prefix; the value
    // must be the whole argument.
    if (value.empty() || std::isspace(static_cast<unsigned char>(value[0]))) {
      return fail("--rate: " + in_quotes(value) + " is not a number");
    }
    char* end = nullptr;
    errno = 0;
    float r = std::strtof(value.c_str(), &end);
    if (*end != '\0' || std::isnan(r)) {
      return fail("--rate: " + in_quotes(value) + " is not a number");
    }
    if (errno == ERANGE || !(r > 0.0f && r <= 1.0f)) {  // inf too
      return fail("--rate: " + in_quotes(value) +
                  " must be greater than 0 and at most 1");
    }
    options_.rate = r;
    return true;
  }

  bool slots(const std::string& value) {
    int32_t n = 0;
    if (!parse_int32(value, n)) {
      return fail("--slots: " + in_quotes(value) + " is not a whole number");
    }
    if (n < 1 || n > kMaxSlots) {
      return fail("--slots: " + in_quotes(value) + " must lie between 1 and " +
                  std::to_string(kMaxSlots));
    }
    options_.slots = n;
    return true;
  }

  const std::vector<std::string>& args_;
  BatchOptions& options_;
  std::string& why_;
  size_t next_ = 0;
};

}  // namespace

bool parse_batch_options(const std::vector<std::string>& args,
                         BatchOptions& options, std::string& why) {
  return Parser(args, options, why).parse();
}

std::string batch_synopsis() {
  return "usage: tessela-batch [-C DIR] --first N [--last M] "
         "[--operator NAME]... [--rate TC] [--rerank] [--slots N]";
}

std::string batch_usage() {
  return batch_synopsis() + "\n"
         "\n"
         "Summarizes the clusters N to M of the corpus named by\n"
         "Corpus_root_folder.txt, as the console program does for one cluster,\n"
         "and writes the relation counts of the range to xrel.txt.\n"
         "\n"
         "  -C DIR           work in folder DIR (default: the current folder)\n"
         "  --first N        first cluster number (required)\n"
         "  --last M         last cluster number, inclusive (default: N)\n"
         "  --operator NAME  apply the preference operator NAME of\n"
         "                   operatorsv.xml; repeat for more, in order\n"
         "                   (default: none; \"Redundancy\" always runs last)\n"
         "  --rate TC        compression rate, above 0 and at most 1\n"
         "                   (default: 0.3)\n"
         "  --rerank         re-rank Pelorama's ranking Debug<N>.txt instead of\n"
         "                   writing a summary\n"
         "  --slots N        document slots per cluster, 1 to " +
         std::to_string(kMaxSlots) +
         " (default: 5)\n"
         "  --help           print this text\n"
         "\n"
         "Exit status: 0 when every cluster was processed and every file\n"
         "written, 1 otherwise, 2 for a bad command line or folder.\n";
}

int batch_main(const std::vector<std::string>& args) {
  BatchOptions options;
  std::string why;
  if (!parse_batch_options(args, options, why)) {
    error(why);
    std::cerr << batch_synopsis() << std::endl;
    return 2;
  }
  if (options.help) {
    std::cout << batch_usage() << std::flush;
    return 0;
  }
  return run_batch(options);
}

namespace {

// A name that matches no operator runs nothing, silently, in the pipeline;
// on the command line it is most likely a typing error, so say so, with the
// names there are. (A file that cannot be read is reported by the pipeline.)
void warn_unknown_operators(const std::vector<std::string>& names) {
  OperatorList operators;
  if (!OperatorLoader(operators)) return;
  std::string known;
  for (const auto& op : operators) {
    if (op->name == "Redundancy") continue;
    known += (known.empty() ? "" : ", ") + in_quotes(op->name);
  }
  for (const std::string& name : names) {
    bool found = std::any_of(operators.begin(), operators.end(),
                             [&name](const auto& op) { return op->name == name; });
    if (!found) {
      warn("--operator " + in_quotes(name) + ": " + quoted("operatorsv.xml") +
           " has no operator of that name, so it runs nothing; its "
           "operators are " + (known.empty() ? "none" : known));
    }
  }
}

}  // namespace

int run_batch(const BatchOptions& options) {
  if (!options.folder.empty() && chdir(options.folder.c_str()) != 0) {
    error("cannot enter folder " + quoted(options.folder) + ": " +
          std::strerror(errno));
    return 2;
  }
  warn_unknown_operators(options.operators);
  bool ok = GraphLoader(options.first, options.last, options.rate,
                        options.operators, options.flag, options.slots);
  return ok ? 0 : 1;
}
