#include "operators/loader.h"

#include <memory>
#include <string_view>

#include "corpus/codepage.h"
#include "corpus/diagnostics.h"
#include "corpus/xml_reader.h"

namespace {

// The relation names of the operator file ("Indirect_Speech" so spelled).
constexpr std::string_view kRelacoes[] = {
    "Elaboration", "Historical-background", "Follow-up",   "Identity",
    "Equivalence", "Contradiction",         "Summary",     "Subsumption",
    "Attribution", "Citation",              "Indirect_Speech",
    "Modality",    "Overlap",               "Translation"};
constexpr std::string_view kDirecoes[] = {"Esq", "Dir", "None"};
constexpr std::string_view kComparacoes[] = {"Menor",      "Menoreigual",
                                             "Maior",      "Maioreigual",
                                             "MenorIgual", "MaiorIgual"};
constexpr std::string_view kAcoes[] = {"SOME", "SOBE", "TROCA"};
constexpr std::string_view kAlvos[] = {"1", "2", "None"};

template <size_t N>
bool uma_de(const std::string& palavra, const std::string_view (&lista)[N]) {
  for (std::string_view p : lista) {
    if (palavra == p) return true;
  }
  return false;
}

enum class Modo { kNenhum, kCondicao, kComparacao, kAcao };

std::string quantos(size_t n, const char* coisa) {
  std::string s = std::to_string(n) + " " + coisa;
  if (n != 1) s += "s";
  return s;
}

class Leitor {
 public:
  Leitor(const std::string& path, OperatorList& lista)
      : path_(path), lista_(lista) {}

  void inicio(XmlReader& reader) {
    while (reader.next_attribute()) {
      std::string_view nome = reader.name();
      if (nome == "OID") {
        operador_ = std::make_shared<Operator_CST>();
        operador_->name = utf8_to_cp1252(reader.text());
      } else if (nome == "RUID") {
        regra_ = std::make_shared<OperatorRule>();
      } else if (nome == "CID") {
        modo_ = Modo::kCondicao;
      } else if (nome == "RID") {
        modo_ = Modo::kComparacao;
      } else if (nome == "AID") {
        modo_ = Modo::kAcao;
      }
    }
  }

  // A keyword is the whole text of its node; anything else, white space
  // around a word included, leaves the open group waiting. A text before
  // any rule has begun is dropped and leaves the mode as it was.
  void texto(std::string_view utf8) {
    if (!regra_ || modo_ == Modo::kNenhum) return;
    const std::string palavra = utf8_to_cp1252(utf8);
    switch (modo_) {
      case Modo::kCondicao:
        if (uma_de(palavra, kDirecoes)) {
          regra_->InsertRuleElement(1, palavra);
        } else if (uma_de(palavra, kRelacoes)) {
          regra_->InsertRuleElement(2, palavra);
          modo_ = Modo::kNenhum;
        }
        break;
      case Modo::kComparacao:
        if (uma_de(palavra, kComparacoes)) {
          regra_->InsertRuleElement(3, palavra);
          modo_ = Modo::kNenhum;
        }
        break;
      case Modo::kAcao:
        if (uma_de(palavra, kAcoes)) {
          regra_->InsertRuleElement(4, palavra);
        } else if (uma_de(palavra, kAlvos)) {
          regra_->InsertRuleElement(5, palavra);
          modo_ = Modo::kNenhum;
        }
        break;
      case Modo::kNenhum:
        break;
    }
  }

  void fim(std::string_view nome) {
    if (nome == "Rule") {
      if (!regra_ || !operador_) return;
      operador_->InsertRule(regra_);
      avisar_desalinhada(*regra_, operador_->rules.size());
    } else if (nome == "OperatorID" || nome == "OperaratorID") {
      if (operador_) lista_.push_back(operador_);
    }
  }

 private:
  // The executor pairs the lists by index; a rule that breaks the pairing
  // still loads, but its author should hear about it, once: the file is
  // read again for every cluster.
  void avisar_desalinhada(const OperatorRule& regra, size_t numero) {
    const std::string onde = quoted(path_) + ": operator \"" + operador_->name +
                             "\", rule " + std::to_string(numero) + ": ";
    if (regra.directions.size() != regra.relations.size()) {
      warn_once(onde + quantos(regra.directions.size(), "direction word") +
           " for " + quantos(regra.relations.size(), "relation name"));
    }
    if (regra.actions.size() != regra.targets.size()) {
      warn_once(onde + quantos(regra.actions.size(), "action word") + " for " +
           quantos(regra.targets.size(), "target word"));
    }
  }

  const std::string& path_;
  OperatorList& lista_;
  std::shared_ptr<Operator_CST> operador_;
  std::shared_ptr<OperatorRule> regra_;
  Modo modo_ = Modo::kNenhum;
};

}  // namespace

bool load_operator_file(const std::string& path, OperatorList& lista,
                        std::string* erro) {
  XmlReader reader(path);
  Leitor leitor(path, lista);
  for (;;) {
    switch (reader.next()) {
      case XmlReader::Event::kStart:
        leitor.inicio(reader);
        break;
      case XmlReader::Event::kText:
        leitor.texto(reader.text());
        break;
      case XmlReader::Event::kEnd:
        leitor.fim(reader.name());
        break;
      case XmlReader::Event::kDone:
        return true;
      case XmlReader::Event::kFailed:
        if (erro != nullptr) *erro = quoted(path) + ": " + reader.error();
        return false;
    }
  }
}

bool OperatorLoader(OperatorList& lista, std::string* erro) {
  return load_operator_file("operatorsv.xml", lista, erro);
}
