#include "app/console.h"

#include <cstdint>
#include <istream>
#include <limits>
#include <ostream>
#include <vector>

#include "corpus/diagnostics.h"

namespace {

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

enum class Answer { kNumber, kNotNumber, kEnd };

bool is_white(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Reads a decimal integer the way `in >> int` does: white space skipped, an
// optional sign, the digits up to the first other character (which is left
// for the next read). No digit, or a value outside 32 bits, is not a number;
// then word holds the characters at fault, up to the next white space.
Answer read_integer(std::istream& in, int32_t& value, std::string& word) {
  while (is_white(in.peek())) in.get();
  if (in.peek() == std::istream::traits_type::eof()) return Answer::kEnd;
  word.clear();
  if (in.peek() == '+' || in.peek() == '-') word += static_cast<char>(in.get());
  bool negative = !word.empty() && word[0] == '-';
  int64_t magnitude = 0;
  bool digits = false;
  bool too_large = false;
  while (is_digit(in.peek())) {
    char c = static_cast<char>(in.get());
    word += c;
    digits = true;
    if (!too_large) magnitude = magnitude * 10 + (c - '0');
    if (magnitude > int64_t{std::numeric_limits<int32_t>::max()} + 1) {
      too_large = true;
    }
  }
  int64_t signed_value = negative ? -magnitude : magnitude;
  if (digits && !too_large &&
      signed_value <= std::numeric_limits<int32_t>::max()) {
    value = static_cast<int32_t>(signed_value);
    return Answer::kNumber;
  }
  while (in.peek() != std::istream::traits_type::eof() && !is_white(in.peek())) {
    word += static_cast<char>(in.get());
  }
  return Answer::kNotNumber;
}

// Reads one answer. A word that is not a number is reported, the rest of
// its line dropped and the question asked again (ask prints it). False at
// the end of the input.
bool read_answer(std::istream& in, int32_t& value,
                 const std::function<void()>& ask, const char* what) {
  std::string word;
  for (;;) {
    switch (read_integer(in, value, word)) {
      case Answer::kNumber:
        return true;
      case Answer::kEnd:
        error(std::string("the input ended before a ") + what +
              " number was given");
        return false;
      case Answer::kNotNumber:
        warn(in_quotes(word) + " is not a number; type it again");
        in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        ask();
        break;
    }
  }
}

// The menu number n stands for operators[menu[n]]; "Redundancy" runs for
// every cluster anyway and is not offered.
std::vector<size_t> menu_of(const OperatorList& operators) {
  std::vector<size_t> menu;
  for (size_t i = 0; i < operators.size(); ++i) {
    if (operators[i] && operators[i]->name != "Redundancy") menu.push_back(i);
  }
  return menu;
}

}  // namespace

int run_console(std::istream& in, std::ostream& out,
                const OperatorList& operators, const ClusterRun& run) {
  std::vector<size_t> menu = menu_of(operators);
  if (menu.empty()) {
    error(quoted("operatorsv.xml") +
          " offers no preference: it holds no operator other than "
          "\"Redundancy\"");
    return 1;
  }
  for (const char* line : kBanner) out << line << std::endl;
  for (size_t n = 0; n < menu.size(); ++n) {
    out << n << "- " << operators[menu[n]]->name << std::endl;
  }
  out << "--------------------------------------------" << std::endl;
  out << "A seguir digite as opcoes escolhidas" << std::endl;

  auto ask_cluster = [&out] { out << kClusterPrompt << std::flush; };
  auto ask_preference = [&out] { out << kPreferencePrompt << std::flush; };
  auto ask_again = [&out] { out << kRetryMessage << std::endl; };

  int32_t cluster = 0;
  ask_cluster();
  if (!read_answer(in, cluster, ask_cluster, "cluster")) return 1;
  out << std::endl;

  int32_t preference = 0;
  ask_preference();
  if (!read_answer(in, preference, ask_preference, "preference")) return 1;
  while (preference < 0 || static_cast<size_t>(preference) >= menu.size()) {
    ask_again();
    if (!read_answer(in, preference, ask_again, "preference")) return 1;
  }
  const std::string& name = operators[menu[preference]]->name;
  return run(cluster, name) ? 0 : 1;
}
