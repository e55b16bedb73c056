// Shared between the files of the platform layer only.
#pragma once

namespace mivo::platform {

// Forgets a pending Ctrl-C and the console redirection; part of reset().
void reset_interrupt_state();

}  // namespace mivo::platform
