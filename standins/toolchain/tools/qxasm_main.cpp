// qxasm.dll: the family assembler.
#include "standins/toolchain/asm/driver.h"

int main(int argc, char** argv) { return qx::tc::AssemblerMain({argv + 1, argv + argc}); }
