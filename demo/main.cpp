// vecfont-demo: the demonstration in a window or headless.
#include "demo/demo.h"

int main() {
  vecfont::Machine machine;
  return vecfont::demo::run(machine);
}
