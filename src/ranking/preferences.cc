#include "ranking/preferences.h"

#include "corpus/diagnostics.h"
#include "operators/executor.h"
#include "operators/loader.h"

namespace {

// The chosen names in their order, then "Redundancy" once and last, so that
// redundant sentences leave every summary whatever the preference.
std::vector<std::string> lista_de_execucao(const std::vector<std::string>& OPUSL) {
  std::vector<std::string> corrida;
  for (const std::string& nome : OPUSL) {
    if (nome != "Redundancy") corrida.push_back(nome);
  }
  corrida.push_back("Redundancy");
  return corrida;
}

}  // namespace

bool ApplyCSmethods(GrafoCST& G, std::vector<std::string> OPUSL) {
  const std::vector<std::string> corrida = lista_de_execucao(OPUSL);
  G.operador_geral();
  bool ok = G.imprimirRanke("Ranque_Inicial.txt");

  // Read afresh: the file may have been edited since the menu was built. A
  // file broken half way still gives the operators closed before the break.
  OperatorList operadores;
  std::string erro;
  if (!OperatorLoader(operadores, &erro)) {
    error(erro);
    ok = false;
  }

  for (const std::string& nome : corrida) {
    // Choosing "General" means the general ranking as it stands.
    if (nome == "General") continue;
    for (const auto& op : operadores) {
      if (op->name == nome) OperatorExecutor(op.get(), G.ranque);
    }
  }

  if (!G.imprimirRanke("Ranque_Final.txt")) ok = false;
  return ok;
}
