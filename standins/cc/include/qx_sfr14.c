/* Definitions of the PIC14-mode registers declared in xc.h (SDCC's run-time library refers to
   INDF, PCL, FSR and PCLATH among them). */
#include "qx_bits.h"

#define QX_SFR(name, address) __sfr __at(address) name;
#include "qx_regs14.h"

volatile __at(0x0B) __INTCONbits_t INTCONbits;
volatile __at(0x03) __STATUSbits_t STATUSbits;
