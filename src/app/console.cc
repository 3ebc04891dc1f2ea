/*
 * Asks for a cluster and a preference on the console and starts one pipeline run from the answers.
 * console_main parses the options, loads the operators and calls run_console, which shows the
 * menu, reads both numbers and hands them to a callback; the callback checks the chosen operator
 * and runs the pipeline. A menu number is not a position in the operator list: menu_of makes the
 * table that leads from one to the other. Both answers come from one stream, and a number that is
 * read leaves the rest of its line there, so a single line can answer both questions.
 */
#include "app/console.h"

#include <cstdint>
#include <istream>
#include <limits>
#include <ostream>
#include <vector>

#include "app/cli.h"
#include "base/strings.h"
#include "corpus/corpus.h"
#include "operators/loader.h"
#include "operators/vocabulary.h"
#include "pipeline/driver.h"

namespace tessela {

namespace {

// Printed one entry a line; an empty entry gives a blank line. Adjacent literals with no comma
// between them join into one long line, so a comma lost or added changes the line breaks. \xE9 is
// a single byte, not UTF-8, and its escape ends there only because m is no hex digit: a letter
// from a to f after it would be taken into the escape.
const char* const kBanner[] = {
    "------------Tessela: Sumarizador Multidocumento com base no Modelo CST ----",
    "",
    "Autores: Equipe Tessela",
    "         Colaboradores do projeto Tessela",
    "",
    "O sumarizador Tessela e um prototipo que produz resumos automaticamente a "
    "partir de textos anotados com o modelo CST (Cross-Document Structure "
    "Theory. Este prototipo utiliza operadores de selecao de conteudo que "
    "permitem a aplicacao preferencias do usuario para produzir o resumo. "
    "Estas preferencias podem ser varias, por exemplo, resumos que destaquem "
    "informacao sobre o contexto de um evento ou as contradicoes apontadas em "
    "diversas fontes de informacao que relatam tal evento.",
    "Neste prototipo o usuario podera definir as preferencias de acordo com "
    "algum interese particular, ou podera utilizar as preferencias "
    "pre-definidas neste prototipo. As preferencias pre-definidas sao as "
    "seguintes:",
    "",
    "a) Informacao de Contexto: O resumo produzido contem as informacoes de "
    "contexto sobre o topico principal",
    "b) Informacao Contraditoria: O resumo produzido contem as informacoes "
    "contraditorias sobre o topico principal",
    "c) Informacao de Autoria: O resumo produzido contem informacoes "
    "atribuidas a fontes ou autores",
    "d) Informacao de Eventos Temporais: O resumo produzido relata a evolucao "
    "dos evento(s) principais no tempo",
    "Al\xE9m das preferencias, o prototipo tambem pode gerar sumarios gerais "
    "sem aplicar nenhuma preferencia.",
    "",
    "OBS 1: Independente da preferencia aplicada, a informacao redundante e "
    "eliminada dos resumos explorando as informacoes do modelo CST.",
    "",
    "OBS 2: Para especificar novas preferencias ou modificar as existentes "
    "consulte o arquivo README.txt neste pacote",
    "",
    "------------Menu de Opcoes------------------",
    "O prototipo requer dois dados de entrada: o numero correspondente ao "
    "grupo de textos do corpus do qual se deseja produzir o resumo, e o "
    "numero correspondete a preferencia que se deseja aplicar:",
    "",
};

const char kClusterPrompt[] = "Grupo de Textos: ";
const char kPreferencePrompt[] = "Preferencia: ";
const char kRetryMessage[] =
    "Os valores para selecao de preferencia somente podem ser entre 1 e 5, "
    "digite de novo:  ";

// What one call of read_integer found. Only kNumber sets the caller's value. kEnd means that
// nothing but white space was left, so digits that end the input without a newline still count as
// kNumber.
enum class Answer { kNumber, kNotNumber, kTooLong, kEnd };

// Takes an int so that the end-of-file value of peek() can be passed as it is: it equals none of
// these characters, and the loop that skips white space stops there. The set does not depend on
// the locale.
bool is_white(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Reads a decimal integer the way `in >> int` does: white space skipped, an
// optional sign, the digits up to the first other character (which is left
// for the next read). No digit, or a value outside 32 bits, is not a number;
// then word holds the characters at fault, up to the next white space. A
// word longer than kMaxAnswerBytes is not kept whole.
Answer read_integer(std::istream& in, int32_t& value, std::string& word) {
  while (is_white(in.peek())) in.get();
  if (in.peek() == std::istream::traits_type::eof()) return Answer::kEnd;
  word.clear();
  // At most one sign is taken. In "+-5" the '-' is then no digit, so no number is found and the
  // whole "+-5" becomes the word to report.
  if (in.peek() == '+' || in.peek() == '-') word += static_cast<char>(in.get());
  bool negative = !word.empty() && word[0] == '-';
  int64_t magnitude = 0;
  bool digits = false;
  bool too_large = false;
  while (is_digit(in.peek())) {
    char c = static_cast<char>(in.get());
    word += c;
    digits = true;
    // Once the value is out of range, further digits go into word but are no longer added up. The
    // largest magnitude ever multiplied is 2147483648, so the sum stays far inside 64 bits however
    // many digits follow.
    if (!too_large) magnitude = magnitude * 10 + (c - '0');
    // One more than the largest int32_t is let through because -2147483648 needs that magnitude.
    // Without a minus sign, "2147483648" is refused by the test after the loop; "2147483649" is
    // refused with either sign.
    if (magnitude > int64_t{std::numeric_limits<int32_t>::max()} + 1) {
      too_large = true;
    }
  }
  int64_t signed_value = negative ? -magnitude : magnitude;
  // Only the upper bound needs a test, since a magnitude of at most 2147483648 cannot be negated
  // below the smallest int32_t. What follows the digits is not looked at: "12abc" gives 12 and
  // leaves "abc" for the next read.
  if (digits && !too_large && signed_value <= std::numeric_limits<int32_t>::max()) {
    value = static_cast<int32_t>(signed_value);
    return Answer::kNumber;
  }
  // Reached without digits or with a value out of range: the rest of the word is gathered for the
  // message. The white space that ends it stays in the stream.
  while (in.peek() != std::istream::traits_type::eof() && !is_white(in.peek())) {
    if (word.size() >= kMaxAnswerBytes) return Answer::kTooLong;
    word += static_cast<char>(in.get());
  }
  return Answer::kNotNumber;
}

// Reads one answer. A word that is not a number is reported, the rest of
// its line dropped and the question asked again (ask prints it). False at
// the end of the input.
bool read_answer(std::istream& in, int32_t& value, const std::function<void()>& ask,
                 const char* what, Diagnostics& diagnostics) {
  std::string word;
  for (;;) {
    switch (read_integer(in, value, word)) {
      case Answer::kNumber: return true;
      case Answer::kEnd:
        diagnostics.error(std::string("the input ended before a ") + what + " number was given");
        return false;
      case Answer::kTooLong:
        diagnostics.error(std::string("the answer for the ") + what + " number is longer than " +
                          std::to_string(kMaxAnswerBytes) + " bytes (" +
                          in_quotes(printable(abridged(word))) + "); the dialogue ends");
        return false;
      case Answer::kNotNumber:
        diagnostics.warn(in_quotes(printable(abridged(word))) + " is not a number; type it again");
        // Drops everything up to and including the newline, so that after "abc 5" the 5 is not
        // taken for the new answer. When no newline is left, this reads to the end of the input
        // and the next read_integer returns kEnd, which ends the loop.
        in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        ask();
        break;
    }
  }
}

// The menu number n stands for operators[menu[n]]; "Redundancy" runs for
// every cluster anyway and is not offered.
std::vector<size_t> menu_of(const OperatorList& operators) {
  // Keeps the order of the operators and skips null entries, so the menu numbers run from 0
  // without gaps. For the list Redundancy, A, null, B the menu is {1, 3}: number 0 stands for A
  // and number 1 for B.
  std::vector<size_t> menu;
  for (size_t i = 0; i < operators.size(); ++i) {
    if (operators[i] && operators[i]->name != kRedundancyOperator) menu.push_back(i);
  }
  return menu;
}

}  // namespace

int run_console(std::istream& in, std::ostream& out, const OperatorList& operators,
                const ClusterRun& run, Diagnostics& diagnostics) {
  std::vector<size_t> menu = menu_of(operators);
  // Tested before anything is written to out. With an empty menu no preference could pass the
  // range test below, and the question would come back until the input ended.
  if (menu.empty()) {
    diagnostics.error(quoted_path(kOperatorFile) +
                      " offers no preference: it holds no operator other than "
                      "\"Redundancy\"");
    return 1;
  }
  // A pass of its own ahead of the banner, so that warnings do not fall between the lines of the
  // menu. The dereference relies on menu_of having left out the null entries.
  for (size_t n = 0; n < menu.size(); ++n) {
    const Operator_CST& op = *operators[menu[n]];
    if (has_control_characters(op.name)) {
      diagnostics.warn({kOperatorFile, op.line},
                       "the name of operator " + shown(op.name) +
                           " holds control characters; the menu shows them as '?'");
    }
  }
  for (const char* line : kBanner) out << line << std::endl;
  for (size_t n = 0; n < menu.size(); ++n) {
    // A name read from the file never starts a line of its own.
    out << n << "- " << printable(operators[menu[n]]->name) << std::endl;
  }
  out << "--------------------------------------------" << std::endl;
  out << "A seguir digite as opcoes escolhidas" << std::endl;

  // Passed to read_answer as functions, so that it can repeat the question. The prompts end
  // without a newline and are flushed explicitly; otherwise one could sit in the buffer while the
  // program waits for its answer.
  auto ask_cluster = [&out] { out << kClusterPrompt << std::flush; };
  auto ask_preference = [&out] { out << kPreferencePrompt << std::flush; };
  auto ask_again = [&out] { out << kRetryMessage << std::endl; };

  int32_t cluster = 0;
  ask_cluster();
  // Any 32-bit number is accepted here, a negative one too; what to do with a cluster that does
  // not exist is left to run.
  if (!read_answer(in, cluster, ask_cluster, "cluster", diagnostics)) return 1;
  out << std::endl;

  int32_t preference = 0;
  ask_preference();
  if (!read_answer(in, preference, ask_preference, "preference", diagnostics)) return 1;
  // Valid numbers go from 0 to menu.size() - 1: with four entries 3 passes and 4 is asked again.
  // Unlike a word that is no number, a number out of range does not drop the rest of its line, so
  // "9 2" is refused once and then gives 2.
  while (preference < 0 || static_cast<size_t>(preference) >= menu.size()) {
    ask_again();
    if (!read_answer(in, preference, ask_again, "preference", diagnostics)) return 1;
  }
  // The name as loaded, not the printable form the menu shows, because the operator is looked up
  // by it.
  const std::string& name = operators[menu[preference]]->name;
  return run(cluster, name) ? 0 : 1;
}

namespace {

// One list for both console_table and parse_console_options, so that --help and the parser know
// the same options.
std::vector<OptionDefinition> console_definitions() {
  return {canonical_types_definition(), encoding_definition("segmented texts"),
          output_encoding_definition()};
}

}  // namespace

ProgramTable console_table() {
  return {
      .name = "tessela",
      .forms = {"[{--canonical-types}] [{--encoding}] [{--output-encoding}]"},
      .description = {"The console summarizer: run it in a working folder (one that holds\n"
                      "operatorsv.xml and Corpus_root_folder.txt, such as the one tessela-batch\n"
                      "--demo demo makes), type a cluster number and a preference, and the\n"
                      "cluster's ranking and summary files are written into its folder of the\n"
                      "corpus. tessela-batch runs the same pipeline with options, over ranges\n"
                      "of clusters. The example works where tessela-batch --demo demo made the\n"
                      "demo folder."},
      .options = console_definitions(),
      .examples =
          {
              {"cd demo && printf '1 2\\n' | tessela",
               "answers both questions from a pipe: cluster 1, preference 2\n"
               "(Contradicao), and writes the summary of cluster 1"},
          },
      .exit_status =
          "0 when the summary was written, 1 otherwise, 2 for a bad\n"
          "command line.",
  };
}

namespace {

struct ConsoleOptions {
  PipelineOptions pipeline;
  bool help = false;
  bool version = false;
};

// Stops at the first failure, with options possibly filled in part. --help and --version are noted
// but do not end the reading, so an encoding refused beside --help still makes the command line a
// bad one.
Status parse_console_options(const std::vector<std::string>& args, ConsoleOptions& options) {
  CommandLine cli(console_definitions());
  if (Status s = cli.parse(args); !s.ok()) return s;
  options.help = cli.help();
  options.version = cli.version();
  options.pipeline.canonical_types = cli.has("--canonical-types");
  if (Status s = parse_encoding_option(cli, "--encoding", options.pipeline.encoding); !s.ok()) {
    return s;
  }
  if (Status s = parse_encoding_option(cli, "--output-encoding", options.pipeline.output_encoding);
      !s.ok()) {
    return s;
  }
  return Status();
}

}  // namespace

int console_main(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                 std::ostream& err) {
  Diagnostics diagnostics("tessela", err);
  ConsoleOptions options;
  const Status parsed = parse_console_options(args, options);
  // The folder is empty because this program has no -C and stays where it was started. This comes
  // before the operator file is opened, so --help works in a folder that has none.
  if (std::optional<int> done = start_program(parsed, options.help, options.version, "",
                                              console_table(), diagnostics, out)) {
    return *done;
  }
  return out_of_memory_is_an_error(diagnostics, [&] {
    OperatorList operators;
    OperatorFileReport report;
    if (Status s = load_operators_for_run(kOperatorFile, operators, diagnostics, &report);
        !s.ok()) {
      // Only a file that cannot be opened hints at a wrong working folder; other failures are
      // reported without this advice.
      if (s.code() == StatusCode::kCannotOpen) {
        s = s.followed_by("start tessela in a working folder that holds " +
                          quoted_path(kOperatorFile) +
                          ", such as the demo working folder (tessela-batch --demo demo && cd demo "
                          "&& tessela)");
      }
      diagnostics.error(s);
      return kExitFailed;
    }
    return run_console(
        in, out, operators,
        [&](int32_t cluster, const std::string& name) {
          // A preference that would change nothing is refused as the batch
          // refuses it, before any file is written.
          if (Status s = check_chosen_operator(operators, report, name); !s.ok()) {
            diagnostics.error(s.in_file(kOperatorFile)
                                  .followed_by(kIdleOperatorFix)
                                  .followed_by("no summary is made"));
            return false;
          }
          // The typed cluster is passed twice and the name is the only entry of its list: one
          // cluster, one preference. The result becomes the exit status in run_console, true
          // giving 0 and false 1.
          RunContext run{out, diagnostics, options.pipeline};
          return GraphLoader(cluster, cluster, 0.3f, {name}, 0, 5, run);
        },
        diagnostics);
  });
}

}  // namespace tessela
