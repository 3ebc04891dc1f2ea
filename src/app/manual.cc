#include "app/manual.h"

#include <algorithm>
#include <regex>

namespace tessela {

namespace {

std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

size_t indent_of(const std::string& line) {
  const size_t first = line.find_first_not_of(' ');
  return first == std::string::npos ? line.size() : first;
}

std::string trimmed(const std::string& line) {
  const size_t first = line.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

void join_to(std::string& text, const std::string& line) {
  if (!text.empty()) text += ' ';
  text += trimmed(line);
}

Status error_at(size_t index, const std::string& what) {
  return Status::ErrorAt(StatusCode::kMalformed, static_cast<long>(index + 1), what);
}

// "  -o, --output FILE  what it does": the names, the value, the help.
Status parse_option_line(const std::string& line, size_t index, HelpOption& option) {
  const size_t gap = line.find("  ", 2);
  const std::string left = line.substr(2, gap == std::string::npos ? std::string::npos : gap - 2);
  option = HelpOption();
  if (gap != std::string::npos) option.help = trimmed(line.substr(gap));
  size_t at = 0;
  while (at < left.size()) {
    size_t end = left.find(' ', at);
    if (end == std::string::npos) end = left.size();
    std::string word = left.substr(at, end - at);
    if (!word.empty() && word.back() == ',') word.pop_back();
    if (!word.empty() && word[0] == '-') {
      option.names.push_back(word);
    } else if (!word.empty()) {
      if (!option.value.empty()) return error_at(index, "an option with two values: " + left);
      option.value = word;
    }
    at = end + 1;
  }
  if (option.names.empty()) return error_at(index, "no option named: " + line);
  return Status();
}

Status parse_options(const std::vector<std::string>& lines, size_t& i, HelpText& help) {
  for (; i < lines.size() && !trimmed(lines[i]).empty(); ++i) {
    const std::string& line = lines[i];
    if (line.rfind("  -", 0) == 0) {
      HelpOption option;
      if (Status s = parse_option_line(line, i, option); !s.ok()) return s;
      help.options.push_back(std::move(option));
    } else if (indent_of(line) > 2 && !help.options.empty()) {
      join_to(help.options.back().help, line);
    } else {
      return error_at(i, "neither an option nor the rest of one: " + line);
    }
  }
  return Status();
}

void parse_examples(const std::vector<std::string>& lines, size_t& i, HelpText& help) {
  bool command_goes_on = false;
  for (; i < lines.size() && !trimmed(lines[i]).empty(); ++i) {
    const std::string& line = lines[i];
    if (command_goes_on) {
      help.examples.back().command += "\n" + line;
    } else if (indent_of(line) == 2) {
      help.examples.push_back(HelpExample{line.substr(2), ""});
    } else if (!help.examples.empty()) {
      join_to(help.examples.back().what, line);
    }
    command_goes_on = !help.examples.empty() && line.size() >= 2 &&
                      line.compare(line.size() - 2, 2, " \\") == 0 &&
                      (command_goes_on || indent_of(line) == 2);
  }
}

// --- roff ---------------------------------------------------------------

// Text as roff prints it: backslashes and minus signs escaped, and a line
// that would start with a control character protected.
std::string roff(std::string_view text) {
  std::string out;
  bool line_start = true;
  for (char c : text) {
    if (line_start && (c == '.' || c == '\'')) out += "\\&";
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
    line_start = c == '\n';
  }
  return out;
}

// Option names in bold, value names in italics, the rest as it is.
std::string marked_up(const std::string& text) {
  static const std::regex word("(--?[A-Za-z][A-Za-z0-9-]*)|\\b([A-Z][A-Z0-9<>]*)\\b");
  std::string out;
  size_t done = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator();
       ++it) {
    const std::smatch& m = *it;
    const size_t at = static_cast<size_t>(m.position(0));
    // An option name starts a word: "--output", not the "-rate" of "TC-rate".
    if (m[1].matched && at > 0 && std::string(" [(|").find(text[at - 1]) == std::string::npos) {
      continue;
    }
    out += roff(text.substr(done, at - done));
    out += (m[1].matched ? "\\fB" : "\\fI") + roff(m.str(0)) + "\\fR";
    done = at + m.str(0).size();
  }
  return out + roff(text.substr(done));
}

std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// --- bash ---------------------------------------------------------------

std::string function_name(const std::string& program) {
  std::string name = "_" + program;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

// The words the synopsis lists for option's value ("--format table|csv|json").
std::vector<std::string> listed_values(const std::string& synopsis, const std::string& option) {
  const std::regex listed(option + " ([A-Za-z0-9_-]+(\\|[A-Za-z0-9_-]+)+)");
  std::smatch m;
  std::vector<std::string> words;
  if (!std::regex_search(synopsis, m, listed)) return words;
  std::string all = m.str(1);
  size_t at = 0;
  while (at <= all.size()) {
    size_t end = all.find('|', at);
    if (end == std::string::npos) end = all.size();
    words.push_back(all.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

// Whether the program takes a FILE that is no option's value.
bool takes_a_file(const std::string& synopsis) {
  static const std::regex file("(^| )\\[?FILE\\]?\\.*( |$)");
  return std::regex_search(synopsis, file);
}

std::string joined(const std::vector<std::string>& words, const std::string& between) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : between) + w;
  return out;
}

// The bash case of an option with a value: how its value is completed.
std::string value_case(const std::string& synopsis, const HelpOption& option) {
  const std::string names = joined(option.names, "|");
  std::string action;
  const std::vector<std::string> words = listed_values(synopsis, option.names.back());
  const bool named = [&] {
    return std::find(option.names.begin(), option.names.end(), "--operator") != option.names.end();
  }();
  if (!words.empty()) {
    action = "COMPREPLY=($(IFS=' '; compgen -W '" + joined(words, " ") + "' -- \"$cur\"))";
  } else if (named && option.value == "NAME") {
    action = "_tessela_operators \"$cur\"";
  } else if (option.names.back() == "--stopwords") {
    action =
        "compopt -o filenames 2>/dev/null\n"
        "      _tessela_stopword_lists \"$cur\"\n"
        "      _tessela_paths -f \"$cur\"";
  } else if (option.names.back() == "--model" && option.value == "MODEL") {
    action =
        "compopt -o filenames 2>/dev/null\n"
        "      _tessela_models \"$cur\"\n"
        "      _tessela_paths -f \"$cur\"";
  } else if (option.value == "DIR" || option.value == "SRC") {
    action = "compopt -o filenames 2>/dev/null\n      _tessela_paths -d \"$cur\"";
  } else if (option.value == "FILE") {
    action = "compopt -o filenames 2>/dev/null\n      _tessela_paths -f \"$cur\"";
  } else {
    action = "COMPREPLY=()";  // a number or a size: nothing to offer
  }
  return "    " + names + ")\n      " + action + "\n      return ;;\n";
}

const char kCompletionHelpers[] =
    R"bash(# The folder of the program being completed, to find its neighbours.
_tessela_program_folder() {
  local program=${COMP_WORDS[0]}
  [[ $program == */* ]] || program=$(type -P "$program")
  printf '%s\n' "${program%/*}"
}

# The word being completed as bash hands it over (quotes taken away), with
# its backslashes taken away too: what the user means, as plain text.
_tessela_word() {
  local word=$1 out=
  while [[ $word == *\\* ]]; do
    out+=${word%%\\*}
    word=${word#*\\}
    out+=${word:0:1}
    word=${word:1}
  done
  printf '%s' "$out$word"
}

# Adds to COMPREPLY each NUL-ended name of stdin that begins with $1, quoted as the
# shell reads it back. A name is data: it is compared and quoted, never
# expanded or run (so never given to compgen -W or eval).
_tessela_matching() {
  local name quoted
  while IFS= read -r -d '' name; do
    [[ -n $name && $name == "$1"* ]] || continue
    printf -v quoted '%q' "$name"
    COMPREPLY+=("$quoted")
  done
}

# The operators of the working folder's operatorsv.xml (-C DIR, or the
# current folder), as tessela-check reads them: those the menu shows.
_tessela_operators() {
  local folder=. i
  for ((i = 1; i < COMP_CWORD; i++)); do
    [[ ${COMP_WORDS[i]} == -C ]] && folder=$(_tessela_word "${COMP_WORDS[i + 1]}")
  done
  [[ $folder == \~/* ]] && folder=$HOME/${folder#\~/}
  local check
  check="$(_tessela_program_folder)/tessela-check"
  [[ -x $check ]] || check=tessela-check
  _tessela_matching "$1" < <("$check" -C "$folder" --menu-names 2>/dev/null)
}

# Adds to COMPREPLY the files (-f) or folders (-d) whose paths begin with
# $2, found by a glob of $2 taken literally: nothing in the word or in a
# name is expanded or run, and a name may hold any byte, a line end too.
# bash quotes them as it inserts them (compopt -o filenames).
_tessela_paths() {
  local word=$2 path nullglob=-u dotglob=-u failglob=-u
  shopt -q nullglob && nullglob=-s
  shopt -q dotglob && dotglob=-s
  shopt -q failglob && failglob=-s
  shopt -s nullglob
  shopt -u dotglob failglob
  [[ $word == \~/* ]] && word=$HOME/${word#\~/}
  for path in "$word"*; do
    [[ $1 == -d && ! -d $path ]] && continue
    COMPREPLY+=("$path")
  done
  shopt "$nullglob" nullglob
  shopt "$dotglob" dotglob
  shopt "$failglob" failglob
}

# The stopword lists installed with the programs (share/tessela/stopwords),
# or kept beside them in a build tree.
_tessela_stopword_lists() {
  local folder list
  folder=$(_tessela_program_folder)
  for list in "$folder"/../share/tessela/stopwords/*.txt "$folder"/share/tessela/stopwords/*.txt; do
    [[ -f $list ]] || continue
    list=${list##*/}
    [[ ${list%.txt} == "$1"* ]] && COMPREPLY+=("${list%.txt}")
  done
}

# The models of tessela-annotate installed with the programs
# (share/tessela/annotate), or kept beside them in a build tree.
_tessela_models() {
  local folder model
  folder=$(_tessela_program_folder)
  for model in "$folder"/../share/tessela/annotate/*.json "$folder"/share/tessela/annotate/*.json; do
    [[ -f $model ]] || continue
    model=${model##*/}
    [[ ${model%.json} == "$1"* ]] && COMPREPLY+=("${model%.json}")
  done
}
)bash";

}  // namespace

Status parse_help(std::string_view text, HelpText& help) {
  help = HelpText();
  const std::vector<std::string> lines = lines_of(text);
  if (lines.empty() || lines[0].rfind("usage: ", 0) != 0) {
    return error_at(0, "no \"usage: \" line");
  }
  const std::string usage = lines[0].substr(7);
  const size_t space = usage.find(' ');
  help.program = usage.substr(0, space);
  help.synopses.push_back(space == std::string::npos ? "" : usage.substr(space + 1));
  size_t i = 1;
  for (; i < lines.size() && indent_of(lines[i]) == 7 &&
         lines[i].compare(7, help.program.size() + 1, help.program + " ") == 0;
       ++i) {
    help.synopses.push_back(lines[i].substr(7 + help.program.size() + 1));
  }
  bool options_seen = false;
  while (i < lines.size()) {
    if (trimmed(lines[i]).empty()) {
      ++i;
    } else if (lines[i] == "Examples:") {
      ++i;
      parse_examples(lines, i, help);
    } else if (lines[i].rfind("  -", 0) == 0) {
      options_seen = true;
      if (Status s = parse_options(lines, i, help); !s.ok()) return s;
    } else {
      std::string paragraph;
      for (; i < lines.size() && !trimmed(lines[i]).empty(); ++i) join_to(paragraph, lines[i]);
      if (paragraph.rfind("Exit status: ", 0) == 0) {
        help.exit_status = paragraph.substr(13);
      } else {
        (options_seen ? help.notes : help.description).push_back(paragraph);
      }
    }
  }
  return Status();
}

std::string manual_page(const HelpText& help, const ManualDetails& details) {
  std::string page = ".\\\" Made from \"" + help.program +
                     " --help\" by tessela-manual when the program was built.\n";
  page += ".TH " + roff(upper(help.program)) + " 1 \"\" \"" + roff(details.version) +
          "\" \"Tessela\"\n";
  page += ".nh\n.ad l\n";  // no hyphens in names and paths, no stretched lines
  page += ".SH NAME\n" + roff(help.program) + " \\- " + roff(details.summary) + "\n";
  page += ".SH SYNOPSIS\n";
  for (size_t k = 0; k < help.synopses.size(); ++k) {
    page += (k > 0 ? ".br\n" : "") + (".B " + roff(help.program) + "\n");
    if (!help.synopses[k].empty()) page += marked_up(help.synopses[k]) + "\n";
  }
  if (!help.description.empty()) {
    page += ".SH DESCRIPTION\n";
    for (size_t k = 0; k < help.description.size(); ++k) {
      page += (k > 0 ? ".PP\n" : "") + roff(help.description[k]) + "\n";
    }
  }
  page += ".SH OPTIONS\n";
  for (const HelpOption& o : help.options) {
    std::string heading;
    for (const std::string& name : o.names) {
      heading += (heading.empty() ? "" : ", ") + ("\\fB" + roff(name) + "\\fR");
    }
    if (!o.value.empty()) heading += " \\fI" + roff(o.value) + "\\fR";
    page += ".TP\n" + heading + "\n" + roff(o.help) + "\n";
  }
  if (!help.examples.empty()) {
    page += ".SH EXAMPLES\n";
    for (const HelpExample& e : help.examples) {
      page += ".PP\n.nf\n\\fB" + roff(e.command) + "\\fR\n.fi\n";
      if (!e.what.empty()) page += ".RS\n" + roff(e.what) + "\n.RE\n";
    }
  }
  if (!help.exit_status.empty()) page += ".SH \"EXIT STATUS\"\n" + roff(help.exit_status) + "\n";
  if (!help.notes.empty()) {
    page += ".SH NOTES\n";
    for (size_t k = 0; k < help.notes.size(); ++k) {
      page += (k > 0 ? ".PP\n" : "") + roff(help.notes[k]) + "\n";
    }
  }
  page += ".SH \"SEE ALSO\"\n";
  std::string others;
  for (const std::string& p : details.see_also) {
    others += (others.empty() ? "" : ",\n") + ("\\fB" + roff(p) + "\\fR(1)");
  }
  if (!others.empty()) page += others + "\n.PP\n";
  if (!details.docs.empty()) {
    page +=
        "The method, the programs and the experiments are told in \\fIREADME.md\\fR, "
        "how to lay out a corpus of one's own in \\fIdocs/corpus.md\\fR, both in \\fI" +
        roff(details.docs) + "\\fR of the installation (\\fI/usr/" + roff(details.docs) +
        "\\fR for the Debian package).\n";
  }
  return page;
}

std::string bash_completion(const HelpText& help) {
  const std::string function = function_name(help.program);
  const std::string synopsis = joined(help.synopses, " ");
  std::string names, cases;
  for (const HelpOption& o : help.options) {
    names += (names.empty() ? "" : " ") + joined(o.names, " ");
    if (!o.value.empty()) cases += value_case(synopsis, o);
  }
  std::string script = "# bash completion of " + help.program +
                       ", made from its --help text by tessela-manual\n"
                       "# when the program was built.\n\n";
  script += kCompletionHelpers;
  script += "\n" + function +
            "() {\n"
            "  local cur prev=\n"
            "  cur=$(_tessela_word \"${2-${COMP_WORDS[COMP_CWORD]}}\")\n"
            "  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
            "  local IFS=$'\\n'\n"
            "  COMPREPLY=()\n";
  if (!cases.empty()) script += "  case $prev in\n" + cases + "  esac\n";
  const std::string offer_options =
      "COMPREPLY=($(IFS=' '; compgen -W '" + names + "' -- \"$cur\"))\n";
  if (takes_a_file(synopsis)) {
    script += "  if [[ $cur == -* ]]; then\n    " + offer_options +
              "  else\n"
              "    compopt -o filenames 2>/dev/null\n"
              "    _tessela_paths -f \"$cur\"\n"
              "  fi\n";
  } else {
    script += "  " + offer_options;
  }
  script += "}\ncomplete -F " + function + " " + help.program + "\n";
  return script;
}

}  // namespace tessela
