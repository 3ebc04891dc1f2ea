#include "ranking/preferences.h"

#include "operators/loader.h"
#include "operators/vocabulary.h"

namespace tessela {

// Redundant sentences leave every summary whatever the preference.
std::vector<std::string> run_list(const std::vector<std::string>& OPUSL) {
  std::vector<std::string> names;
  for (const std::string& name : OPUSL) {
    if (name != kRedundancyOperator) names.push_back(name);
  }
  names.emplace_back(kRedundancyOperator);
  return names;
}

Status ApplyCSmethods(GrafoCST& G, std::vector<std::string> OPUSL, const std::string& folder,
                      OutputSet& out, Diagnostics& diagnostics, std::vector<OperatorRun>* runs,
                      Ranking* initial, const OperatorFileSnapshot* snapshot) {
  const std::vector<std::string> names = run_list(OPUSL);
  G.operador_geral();
  if (initial) *initial = G.ranque;
  G.imprimirRanke("Ranque_Inicial.txt", folder, out);

  // The console reads the file afresh: it may have been edited since the
  // menu was built. A file broken half way still gives the operators closed
  // before the break.
  OperatorList operators;
  Status loaded =
      snapshot ? snapshot->load(operators, diagnostics) : OperatorLoader(operators, diagnostics);

  for (const std::string& name : names) {
    // Choosing "General" means the general ranking as it stands.
    if (name == kGeneralOperator) continue;
    for (const auto& op : operators) {
      if (op->name != name) continue;
      if (!runs) {
        OperatorExecutor(op.get(), G, G.ranque);
        continue;
      }
      OperatorRun& run = runs->emplace_back();
      run.op = op;
      run.before = G.ranque;
      OperatorExecutor(op.get(), G, G.ranque, &run.firings, &run.trace);
      run.after = G.ranque;
    }
  }

  G.imprimirRanke("Ranque_Final.txt", folder, out);
  return loaded;
}

}  // namespace tessela
