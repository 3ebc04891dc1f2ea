/*
 * Generates two texts from a program's option table: a manual page in roff and a bash completion
 * script, both returned as strings for the caller to write. listed_options gives both the same
 * options in the same order, so the page and the completion agree. The page is a heading, the
 * options with examples, and an ending, with table text passed through roff() while the requests
 * around it are added raw. The script is a fixed block of helper functions followed by one
 * generated function, whose cases call those helpers.
 */
#include "app/manual.h"

#include <algorithm>
#include <regex>

namespace tessela {

namespace {

// Strips spaces alone, not tabs. For "  ab " the first is 2 and the last 3, so 3 - 2 + 1 = 2
// characters are kept. A blank line returns early, as there is no position to count from.
std::string trimmed(std::string_view line) {
  const size_t first = line.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  return std::string(line.substr(first, line.find_last_not_of(' ') - first + 1));
}

// A paragraph's lines, each trimmed, joined by spaces.
std::string joined_lines(std::string_view text) {
  // The result holds no line end, so a joined paragraph has a single line start for roff() to
  // protect.
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    if (!out.empty()) out += ' ';
    out += trimmed(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// An option as the page and the completion name it: its alias first.
struct Listed {
  std::vector<std::string> names;  // {"-o", "--output"}
  // Points into the table or the standard list, so both must outlive the Listed values; callers
  // therefore keep standard_options() in a local variable.
  const OptionDefinition* option;
};

// The table's options, then the standard ones.
std::vector<Listed> listed_options(const ProgramTable& table,
                                   const std::vector<OptionDefinition>& standard) {
  std::vector<Listed> listed;
  for (const auto* options : {&table.options, &standard}) {
    for (const OptionDefinition& o : *options) {
      std::vector<std::string> names = {o.name};
      if (!o.alias.empty()) names.insert(names.begin(), o.alias);
      listed.push_back(Listed{names, &o});
    }
  }
  return listed;
}

// Joining "-o" and "--output" with "|" gives "-o|--output", a pattern for a bash case; with a
// space it gives a word list for compgen.
std::string joined(const std::vector<std::string>& words, const std::string& between) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : between) + w;
  return out;
}

// --- roff ---------------------------------------------------------------

// Text as roff prints it: backslashes and minus signs escaped, and a line
// that would start with a control character protected.
std::string roff(std::string_view text) {
  // Without \& a text line starting with a dot or an apostrophe would be taken as a request and
  // vanish from the page; \& itself prints nothing. Requests meant to work must therefore not pass
  // through here.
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
  // Group 1 is an option name and group 2 a word in capitals, taken as a value name; which of them
  // matched decides the font below. Being static, the pattern is compiled once.
  static const std::regex word("(--?[A-Za-z][A-Za-z0-9-]*)|\\b([A-Z][A-Z0-9<>]*)\\b");
  std::string out;
  size_t done = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator();
       ++it) {
    const std::smatch& m = *it;
    // A rejected match leaves done where it was, so its text goes out with the next plain stretch.
    // The test at > 0 accepts a name at the very start and keeps at - 1 in range.
    const size_t at = static_cast<size_t>(m.position(0));
    // An option name starts a word: "--output", not the "-rate" of "TC-rate".
    if (m[1].matched && at > 0 && std::string(" [(|").find(text[at - 1]) == std::string::npos) {
      continue;
    }
    out += roff(text.substr(done, at - done));
    // The font changes are added outside roff(), which would escape their backslashes. "--stem"
    // comes out as \fB\-\-stem\fR.
    out += (m[1].matched ? "\\fB" : "\\fI") + roff(m.str(0)) + "\\fR";
    done = at + m.str(0).size();
  }
  return out + roff(text.substr(done));
}

std::string upper(std::string text) {
  // The parameter is unsigned because std::toupper is undefined for negative values, which a plain
  // char may hold for bytes beyond ASCII.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// --- bash ---------------------------------------------------------------

std::string function_name(const std::string& program) {
  // "tessela-eval" becomes "_tessela_eval".
  std::string name = "_" + program;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

// How the value of option is completed.
std::string value_action(const OptionDefinition& option) {
  // A fixed list of values comes first, then the option's completion kind, then its value name.
  // The list stands between single quotes in the script, so a value must not contain one. IFS is
  // set to a space inside the subshell because the generated function sets it to a line end, and
  // compgen -W splits its list by IFS.
  if (!option.values.empty()) {
    return "COMPREPLY=($(IFS=' '; compgen -W '" + joined(option.values, " ") + "' -- \"$cur\"))";
  }
  switch (option.completion) {
    case Completion::kOperators: return "_tessela_operators \"$cur\"";
    // Both installed names and files are offered, as the two helpers each add to COMPREPLY.
    // compopt tells bash to treat the entries as file names; its errors are silenced for shells
    // that lack it.
    case Completion::kStopwordLists:
      return "compopt -o filenames 2>/dev/null\n"
             "      _tessela_stopword_lists \"$cur\"\n"
             "      _tessela_paths -f \"$cur\"";
    case Completion::kModels:
      return "compopt -o filenames 2>/dev/null\n"
             "      _tessela_models \"$cur\"\n"
             "      _tessela_paths -f \"$cur\"";
    // Leaves the switch for the value name tests below.
    case Completion::kByValueName: break;
  }
  if (option.value_name == "DIR" || option.value_name == "SRC") {
    return "compopt -o filenames 2>/dev/null\n      _tessela_paths -d \"$cur\"";
  }
  if (option.value_name == "FILE") {
    return "compopt -o filenames 2>/dev/null\n      _tessela_paths -f \"$cur\"";
  }
  return "COMPREPLY=()";  // a number or a size: nothing to offer
}

// The bash case of an option with a value.
std::string value_case(const Listed& listed) {
  // The return ends the completion function, so option names are not offered where a value is
  // expected.
  return "    " + joined(listed.names, "|") + ")\n      " + value_action(*listed.option) +
         "\n      return ;;\n";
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

// The paragraphs, .PP between them.
std::string paragraphs(const std::vector<std::string>& texts) {
  std::string out;
  for (size_t k = 0; k < texts.size(); ++k) {
    // .PP is added outside roff() so that it stays a request.
    out += (k > 0 ? ".PP\n" : "") + roff(joined_lines(texts[k])) + "\n";
  }
  return out;
}

std::string page_heading(const ProgramTable& table, const ManualDetails& details) {
  // The line begins with roff's comment mark, so it shows in the source but not on the page.
  std::string page = ".\\\" Made from the table of " + table.name +
                     "'s options by tessela-manual when the program was built.\n";
  page +=
      ".TH " + roff(upper(table.name)) + " 1 \"\" \"" + roff(details.version) + "\" \"Tessela\"\n";
  page += ".nh\n.ad l\n";  // no hyphens in names and paths, no stretched lines
  // Tools that index manual pages, such as whatis, read this name \- summary line, so it must keep
  // its form.
  page += ".SH NAME\n" + roff(table.name) + " \\- " + roff(details.summary) + "\n";
  page += ".SH SYNOPSIS\n";
  for (size_t k = 0; k < table.forms.size(); ++k) {
    std::string form;
    // A form that cannot be expanded is printed as the table has it, so the page is still made.
    if (!expand_form(table.options, table.forms[k], form).ok()) form = table.forms[k];
    // The name and its form are on separate source lines but fill one printed line; .br starts a
    // new one for each further form.
    page += (k > 0 ? ".br\n" : "") + (".B " + roff(table.name) + "\n");
    if (!form.empty()) page += marked_up(form) + "\n";
  }
  if (!table.description.empty()) page += ".SH DESCRIPTION\n" + paragraphs(table.description);
  return page;
}

std::string options_section(const ProgramTable& table) {
  std::string page = ".SH OPTIONS\n";
  // Must stay alive through the loop, since the listed entries point into it.
  const std::vector<OptionDefinition> standard = standard_options();
  for (const Listed& o : listed_options(table, standard)) {
    std::string heading;
    for (const std::string& name : o.names) {
      heading += (heading.empty() ? "" : ", ") + ("\\fB" + roff(name) + "\\fR");
    }
    if (!o.option->value_name.empty()) heading += " \\fI" + roff(o.option->value_name) + "\\fR";
    // .TP takes the next line as the tag and what follows as the indented text, so the heading has
    // to be one line, such as \fB\-o\fR, \fB\-\-output\fR \fIDIR\fR.
    page += ".TP\n" + heading + "\n" + roff(joined_lines(o.option->help)) + "\n";
  }
  if (!table.examples.empty()) {
    page += ".SH EXAMPLES\n";
    for (const ProgramExample& e : table.examples) {
      // .nf keeps the command's own line breaks; .fi turns filling on again for the explanation.
      page += ".PP\n.nf\n\\fB" + roff(e.command) + "\\fR\n.fi\n";
      if (!e.what.empty()) page += ".RS\n" + roff(joined_lines(e.what)) + "\n.RE\n";
    }
  }
  return page;
}

std::string page_ending(const ProgramTable& table, const ManualDetails& details) {
  std::string page;
  if (!table.exit_status.empty()) {
    page += ".SH \"EXIT STATUS\"\n" + roff(joined_lines(table.exit_status)) + "\n";
  }
  if (!table.notes.empty()) page += ".SH NOTES\n" + paragraphs(table.notes);
  page += ".SH \"SEE ALSO\"\n";
  std::string others;
  for (const std::string& p : details.see_also) {
    // Each name goes on its own source line, and roff fills them into one comma-separated list.
    others += (others.empty() ? "" : ",\n") + ("\\fB" + roff(p) + "\\fR(1)");
  }
  if (!others.empty()) page += others + "\n.PP\n";
  // docs is a path relative to the installation's root, with no leading slash, because "/usr/" is
  // put before it.
  if (!details.docs.empty()) {
    page +=
        "The method, the programs and the experiments are told in \\fIREADME.md\\fR, "
        "how to lay out a corpus of one's own in \\fIdocs/corpus.md\\fR, both in \\fI" +
        roff(details.docs) + "\\fR of the installation (\\fI/usr/" + roff(details.docs) +
        "\\fR for the Debian package).\n";
  }
  return page;
}

}  // namespace

std::string manual_page(const ProgramTable& table, const ManualDetails& details) {
  // The heading must come first: it carries .TH, which sets up the page for the sections after it.
  return page_heading(table, details) + options_section(table) + page_ending(table, details);
}

std::string bash_completion(const ProgramTable& table) {
  const std::string function = function_name(table.name);
  const std::vector<OptionDefinition> standard = standard_options();
  std::string names, cases;
  for (const Listed& o : listed_options(table, standard)) {
    names += (names.empty() ? "" : " ") + joined(o.names, " ");
    // An option without a value gets no case, so after it the script goes on to offer option names
    // or files.
    if (!o.option->value_name.empty()) cases += value_case(o);
  }
  std::string script = "# bash completion of " + table.name +
                       ", made from the table of its options by tessela-manual\n"
                       "# when the program was built.\n\n";
  script += kCompletionHelpers;
  // Bash passes the word being completed as $2; the current entry of COMP_WORDS stands in when the
  // function is called without it. prev stays empty if there is no earlier word. IFS is a line end
  // so that a completion containing spaces stays one entry.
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
  // With an operand, option names are offered only once the word starts with a hyphen, and files
  // otherwise. Without one, option names are the sole choice, even for an empty word.
  if (!table.operand.empty()) {
    script += "  if [[ $cur == -* ]]; then\n    " + offer_options +
              "  else\n"
              "    compopt -o filenames 2>/dev/null\n"
              "    _tessela_paths -f \"$cur\"\n"
              "  fi\n";
  } else {
    script += "  " + offer_options;
  }
  // Registers the function under the program's real name, hyphens included.
  script += "}\ncomplete -F " + function + " " + table.name + "\n";
  return script;
}

}  // namespace tessela
