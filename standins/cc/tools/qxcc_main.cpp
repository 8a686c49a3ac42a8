// qxcc.dll (also staged as qxcc_a.dll, qxcc_b.dll, qxcc_840.dll): the old family C compiler
// stand-in (SDCC's PIC14 port, rewritten into family assembly and assembled by qxasm.dll).
#include "standins/cc/qxcc/qxcc_driver.h"

int main(int argc, char** argv) { return qx::cc::QxccMain({argv + 1, argv + argc}); }
