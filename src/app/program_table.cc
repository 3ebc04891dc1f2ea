/*
 * Turns a program's table into the text its user reads, and looks up programs, options and option
 * values in it. help_text puts the whole together: it starts from synopsis, writes the further
 * forms, and takes the option list from options_text. Each form passes through expand_form, which
 * finds the options it names with find_option. Nothing is kept between calls, and the lookups
 * return pointers into the vector they were given.
 */
#include "app/program_table.h"

#include <algorithm>

#include "base/strings.h"

namespace tessela {

namespace {

// The separator is written once out holds something, so empty words at the front get none: {"",
// "a"} gives "a".
std::string joined(const std::vector<std::string>& words, std::string_view between) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : std::string(between)) + w;
  return out;
}

// text with every line but the first indented by indent.
std::string indented(std::string_view text, size_t indent) {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '\n') out += std::string(indent, ' ');
  }
  return out;
}

// The form as --help writes it, a reference no option has left as it is.
std::string expanded(const std::vector<OptionDefinition>& options, std::string_view form) {
  // expand_form may leave out half filled when it fails, so the form itself is returned then,
  // braces and all.
  std::string out;
  if (expand_form(options, form, out).ok()) return out;
  return std::string(form);
}

// Empty for no examples, so help_text prints no bare heading; otherwise it ends with its own blank
// line. The indent of 6 matches the six spaces before the first line of what.
std::string examples_text(const std::vector<ProgramExample>& examples) {
  if (examples.empty()) return "";
  std::string text = "Examples:\n";
  for (const ProgramExample& e : examples) {
    text += "  " + e.command + "\n      " + indented(e.what, 6) + "\n";
  }
  return text + "\n";
}

}  // namespace

std::vector<OptionDefinition> standard_options() {
  OptionDefinition help = option("--help", "", "print this text");
  help.alias = "-h";
  return {help, option("--version", "", "print the version")};
}

const OptionDefinition* find_option(const std::vector<OptionDefinition>& options,
                                    std::string_view name) {
  for (const OptionDefinition& o : options) {
    // Without the test for an empty alias, an empty name would match the first option that has no
    // alias.
    if (o.name == name || (!o.alias.empty() && o.alias == name)) return &o;
  }
  return nullptr;
}

Status expand_form(const std::vector<OptionDefinition>& options, std::string_view form,
                   std::string& out) {
  // form must not view out's own characters, since they are cleared before form is read.
  out.clear();
  size_t at = 0;
  for (size_t open; (open = form.find('{', at)) != std::string_view::npos;) {
    const size_t close = form.find('}', open);
    if (close == std::string_view::npos)
      return Status::Error("an unclosed \"{\" in " + in_quotes(form));
    const std::string_view name = form.substr(open + 1, close - open - 1);
    const OptionDefinition* o = find_option(options, name);
    if (o == nullptr) return Status::Error(in_quotes(form) + " names no option " + in_quotes(name));
    // The name is written as the form gives it, so an alias stays one: "[{-o}]" becomes "[-o
    // FILE]" for the option --output. Fixed values replace the value's name, as in "--drawing
    // arcs|graphviz".
    out += std::string(form.substr(at, open - at)) + std::string(name);
    if (!o->value_name.empty()) {
      out += " " + (o->values.empty() ? o->value_name : joined(o->values, "|"));
    }
    at = close + 1;
  }
  out += form.substr(at);
  return Status();
}

// The table must have at least one form. help_text indents the others by seven spaces, the length
// of "usage: ", so that they line up.
std::string synopsis(const ProgramTable& table) {
  return "usage: " + table.name + " " + expanded(table.options, table.forms.front());
}

std::string options_text(const std::vector<OptionDefinition>& options) {
  std::vector<OptionDefinition> all = options;
  for (OptionDefinition& o : standard_options()) all.push_back(std::move(o));
  std::vector<std::string> left;
  for (const OptionDefinition& o : all) {
    std::string names = o.alias.empty() ? o.name : o.alias + ", " + o.name;
    left.push_back(o.value_name.empty() ? names : names + " " + o.value_name);
  }
  // The longest left column sets where all help texts start: two spaces, the column, two more. If
  // "-o, --output FILE" (17 characters) is the longest, help starts after 21, the width + 4 that
  // later lines are indented by.
  size_t width = 0;
  for (const std::string& l : left) width = std::max(width, l.size());
  std::string text;
  for (size_t k = 0; k < all.size(); ++k) {
    // Help texts may run over several lines: the later ones are indented
    // under the first.
    text += "  " + left[k] + std::string(width + 2 - left[k].size(), ' ') +
            indented(all[k].help, width + 4) + "\n";
  }
  return text;
}

std::string help_text(const ProgramTable& table) {
  std::string text = synopsis(table) + "\n";
  for (size_t k = 1; k < table.forms.size(); ++k) {
    text += "       " + table.name + " " + expanded(table.options, table.forms[k]) + "\n";
  }
  text += "\n";
  for (const std::string& paragraph : table.description) text += paragraph + "\n\n";
  text += options_text(table.options) + "\n" + examples_text(table.examples);
  for (const std::string& paragraph : table.notes) text += paragraph + "\n\n";
  return text + "Exit status: " + table.exit_status + "\n";
}

Status check_value(const OptionDefinition& option, const std::string& value) {
  // An option without fixed values accepts any value here. The comparison is exact, so "Arcs" is
  // refused where "arcs" is listed.
  if (option.values.empty() ||
      std::find(option.values.begin(), option.values.end(), value) != option.values.end()) {
    return Status();
  }
  return Status::Error(option.name + ": " + in_quotes(value) + " is none of " +
                       joined(option.values, ", "));
}

const ProgramTable* find_program(const std::vector<ProgramTable>& tables, std::string_view name) {
  for (const ProgramTable& t : tables) {
    if (t.name == name) return &t;
  }
  return nullptr;
}

}  // namespace tessela
