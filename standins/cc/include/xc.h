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
#define QX_SFR(name, address) extern __sfr __at(address) name
QX_SFR(PORTA, 0xF80);
QX_SFR(PORTB, 0xF81);
QX_SFR(LATA, 0xF89);
QX_SFR(LATB, 0xF8A);
QX_SFR(TRISA, 0xF92);
QX_SFR(TRISB, 0xF93);
QX_SFR(T0CON, 0xFD5);
QX_SFR(TMR0L, 0xFD6);
QX_SFR(TMR0H, 0xFD7);
QX_SFR(STATUS, 0xFD8);
QX_SFR(INTCON, 0xFF2);
QX_SFR(PRODL, 0xFF3);
QX_SFR(PRODH, 0xFF4);
extern volatile __at(0xFF2) __INTCONbits_t INTCONbits;
#else
#define _PIC14 1
#define QX_ISR_VECTOR 0
#define QX_SFR(name, address) extern __sfr __at(address) name
QX_SFR(INDF, 0x00);
QX_SFR(TMR0, 0x01);
QX_SFR(PCL, 0x02);
QX_SFR(STATUS, 0x03);
QX_SFR(FSR, 0x04);
QX_SFR(PORTA, 0x05);
QX_SFR(PORTB, 0x06);
QX_SFR(PCLATH, 0x0A);
QX_SFR(INTCON, 0x0B);
QX_SFR(OPTION_REG, 0x81);
QX_SFR(TRISA, 0x85);
QX_SFR(TRISB, 0x86);
extern volatile __at(0x0B) __INTCONbits_t INTCONbits;
extern volatile __at(0x03) __STATUSbits_t STATUSbits;
#endif
#undef QX_SFR

#endif
