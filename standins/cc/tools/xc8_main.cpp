// xc8.exe: the XC8 1.x stand-in (SDCC's PIC ports and gputils behind XC8's command lines).
#include "standins/cc/xc8/driver.h"

int main(int argc, char** argv) { return qx::cc::Xc8Main({argv + 1, argv + argc}); }
