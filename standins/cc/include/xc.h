/* The chip header of the XC8 stand-in: the special function registers of the PIC part that
   stands for the family chip (PIC14 mode: a mid-range part; PIC18 mode: an 18F part), as far as
   the family chips map them. Definitions live in qx_sfr14.c / qx_sfr16.c, which the stand-in
   links into every program. */
#ifndef QX_XC_H
#define QX_XC_H

#define __XC8_STANDIN 1
#define di() do { INTCONbits.GIE = 0; } while (0)
#define ei() do { INTCONbits.GIE = 1; } while (0)
#define NOP() __asm__("nop")
#define CLRWDT() __asm__("clrwdt")

#include "qx_bits.h"

#if defined(__SDCC_pic16)
#define _PIC18 1
#define QX_ISR_VECTOR 1 /* high-priority interrupt */
#define QX_SFR(name, address) extern __sfr __at(address) name;
#include "qx_regs16.h"
extern volatile __at(0xFF2) __INTCONbits_t INTCONbits;
#else
#define _PIC14 1
#define QX_ISR_VECTOR 0
#define QX_SFR(name, address) extern __sfr __at(address) name;
#include "qx_regs14.h"
extern volatile __at(0x0B) __INTCONbits_t INTCONbits;
extern volatile __at(0x03) __STATUSbits_t STATUSbits;
#endif
#undef QX_SFR

#endif
