/* Definitions of the PIC18-mode registers declared in xc.h, the core registers SDCC's start-up
   code and run-time library refer to among them. */
#include "qx_bits.h"

#define QX_SFR(name, address) __sfr __at(address) name;
#include "qx_regs16.h"

volatile __at(0xFF2) __INTCONbits_t INTCONbits;
