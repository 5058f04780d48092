// The work a whole command may do: one budget that every DRAW of every machine given it draws
// against, so that a font whose every glyph stays just under the per-statement limit still
// ends in about a second.
//
//   vecfont::WorkBudget budget;  // kCommandWork in all
//   vecfont::Machine m({.workLimit = vecfont::kToolWorkLimit, .budget = &budget});
//   ... every DRAW of m, and of other machines that share `budget`, spends from it ...
//   if (budget.exhausted()) std::cerr << budget.overrunText() << "\n";
//
// Work is counted as MachineConfig::workLimit counts it: pixels written plus macro bytes
// scanned. While the budget lasts, a statement may do what its own limit allows, cut to what
// is left; once it is spent, each statement may still do kStatementWorkFloor, which every
// glyph of an ordinary font at any size stays far below, so that what runs over is the glyphs
// that cost the most, whatever they are. A statement that runs over raises kWorkLimitExceeded
// as with the per-statement limit. Not thread-safe: one budget belongs to one thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vecfont {

// The work of one command: 2^28 units, about a second of the heaviest drawing (whole-screen
// fills), and over 80,000 times what a shipped glyph at size 255 does.
inline constexpr uint64_t kCommandWork = uint64_t{1} << 28;
// What a statement may do once the budget is spent: 2^16 units, over twenty times a shipped
// glyph at size 255, a fifth of one fill of the 640x480 screen.
inline constexpr uint64_t kStatementWorkFloor = uint64_t{1} << 16;

class WorkBudget {
 public:
  explicit WorkBudget(uint64_t total = kCommandWork, uint64_t floor = kStatementWorkFloor) noexcept
      : total_(total), floor_(floor) {}

  uint64_t total() const noexcept { return total_; }
  uint64_t floor() const noexcept { return floor_; }
  uint64_t spent() const noexcept { return spent_; }
  bool exhausted() const noexcept { return spent_ >= total_; }

  // The most the next statement may do under its own limit `statementLimit` (0: none): that
  // limit, cut to what is left of the budget, never below the floor (nor above the limit).
  uint64_t allowance(uint64_t statementLimit) const noexcept;
  // Counts work done (saturating).
  void spend(uint64_t work) noexcept;

  // A glyph (code 0..255) that ran over, noted by whoever draws glyph by glyph; each code is
  // kept once, in the order first noted.
  void overran(int code);
  const std::vector<int>& overruns() const noexcept { return overruns_; }
  // The line that tells a user what ran over, for machines whose statements may each do
  // `statementLimit` (0: no limit): "glyphs stopped by the work limit: 65 ('A'), 66 ('B') and
  // 3 more (a glyph may do 33554432 units of work, the command 268435456 in all, then 65536 a
  // glyph)". Empty while no glyph ran over.
  std::string overrunText(uint64_t statementLimit) const;

 private:
  uint64_t total_, floor_;
  uint64_t spent_ = 0;
  std::vector<int> overruns_;
  std::vector<bool> noted_ = std::vector<bool>(256);
};

}  // namespace vecfont
