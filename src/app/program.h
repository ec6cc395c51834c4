#pragma once

namespace orb {

// The program: options, the machine with its back end and outputs, the
// intro on it. Returns the process exit status.
int run_program(int argc, char** argv);

}  // namespace orb
