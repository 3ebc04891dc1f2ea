// tessela: the console program. It takes no options.
#include <iostream>

#include "app/console.h"
#include "corpus/diagnostics.h"
#include "corpus/driver.h"
#include "operators/loader.h"

int main() {
  OperatorList operators;
  std::string why;
  if (!OperatorLoader(operators, &why)) {
    error(why.empty() ? quoted("operatorsv.xml") + ": cannot be loaded" : why);
    return 1;
  }
  return run_console(std::cin, std::cout, operators,
                     [](int32_t cluster, const std::string& name) {
                       return GraphLoader(cluster, cluster, 0.3f, {name}, 0, 5);
                     });
}
