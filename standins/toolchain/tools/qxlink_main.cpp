// qxlink: the family tool chain's linker.
#include "standins/toolchain/link/driver.h"

int main(int argc, char** argv) { return qx::tc::LinkerMain({argv + 1, argv + argc}); }
