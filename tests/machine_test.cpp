// Variable references: live bindings only.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vecfont
