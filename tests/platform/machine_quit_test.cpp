#include <gtest/gtest.h>

#include "platform/machine.h"
#include "platform/offline_backend.h"

namespace orb {
namespace {

// A quit request that the machine first notices inside the timer interrupt
// (its end-of-interrupt write looks at the back end) still reaches the
// program as Esc once the handler returns.
class QuitLater : public OfflineBackend {
 public:
  bool quit = false;
  bool quit_requested() const override { return quit; }
};

TEST(MachineQuit, EscOfAQuitSeenInsideTheTimerInterruptIsDelivered) {
  QuitLater b;
  Machine m(b, MachineConfig{.echo_print_to_stdout = false});
  m.set_interrupt_vector(Machine::kTimerVector, [&] {
    b.quit = true;
    m.out8(0x20, 0x20);
  });
  m.bios_wait_microseconds(100'000);  // a few BIOS timer interrupts
  ASSERT_TRUE(m.bios_peek_key());
  EXPECT_EQ(*m.bios_peek_key(), 0x011B);
}

}  // namespace
}  // namespace orb
