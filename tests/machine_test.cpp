// Variable references: live bindings only.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "vecfont/services/machine.h"

namespace vecfont {
namespace {

TEST(VarRef, BytesNameTypeAndHandle) {
  Machine m;
  int16_t v = 7;
  std::string s;
  auto a = m.varptr(v);
  auto b = m.varptr(s);
  EXPECT_EQ(a.bytes()[0], 2);
  EXPECT_EQ(b.bytes()[0], 3);
  EXPECT_NE(a.bytes(), b.bytes());
}

// References that outlive their machine, moved or not, end without touching it (the machine is
// on the heap so that the sanitizer sees a use after its end).
TEST(VarRef, OutlivingTheMachineIsSafe) {
  int16_t v = 1;
  std::string s;
  auto machine = std::make_unique<Machine>();
  VarRef kept = machine->varptr(v);
  VarRef moved(machine->varptr(s));
  VarRef later = std::move(moved);
  {
    VarRef ended = machine->varptr(v);  // ends while the machine lives
  }
  machine.reset();
  EXPECT_EQ(kept.bytes()[0], 2);
  EXPECT_EQ(later.bytes()[0], 3);
}

// A moved reference keeps its binding alive, and its end still unbinds it.
TEST(VarRef, MovedReferenceStaysBoundUntilItEnds) {
  Machine m;
  m.screen(12);
  int16_t step = 7;
  std::string macro;
  {
    VarRef first = m.varptr(step);
    VarRef second = std::move(first);
    macro = "BR=" + second;
    m.pset(10, 10, 0);
    m.draw(macro);
    EXPECT_EQ(m.graphics().penX, 17);
  }
  try {
    m.draw(macro);
    ADD_FAILURE() << "a stale reference was followed";
  } catch (const BasicError& error) {
    EXPECT_EQ(error.number(), kIllegalFunctionCall);
  }
}

}  // namespace
}  // namespace vecfont
