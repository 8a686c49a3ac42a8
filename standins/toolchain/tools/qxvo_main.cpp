// qxvo: the family tool chain's debug dumper.
#include "standins/toolchain/link/driver.h"

int main(int argc, char** argv) { return qx::tc::DumperMain({argv + 1, argv + argc}); }
