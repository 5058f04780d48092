// The headless back end: the recorder that takes the pictures of a run at its key waits.
#include "vecfont/backends/headless.h"

namespace vecfont {

uint8_t RecordingBackend::readKey(const Machine& machine) {
  snapshots.saveWait(machine);
  beforeLastWait_.swap(recent_);
  recent_.clear();
  return inner_.readKey(machine);
}

void RecordingBackend::printed(std::string_view bytes) {
  recent_.append(bytes);
  inner_.printed(bytes);
}

}  // namespace vecfont
