#include "app/program.h"

int main(int argc, char** argv) { return orb::run_program(argc, argv); }
