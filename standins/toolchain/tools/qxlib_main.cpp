// qxlib: the family tool chain's librarian.
#include "standins/toolchain/link/driver.h"

int main(int argc, char** argv) { return qx::tc::LibrarianMain({argv + 1, argv + argc}); }
