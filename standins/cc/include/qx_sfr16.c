/* Definitions of the PIC18-mode registers declared in xc.h, and of the core registers SDCC's
   start-up code and run-time library refer to. */
#include "qx_bits.h"

#define QX_SFR(name, address) __sfr __at(address) name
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
QX_SFR(FSR0L, 0xFE9);
QX_SFR(FSR0H, 0xFEA);
QX_SFR(POSTDEC0, 0xFED);
QX_SFR(POSTINC0, 0xFEE);
QX_SFR(INTCON, 0xFF2);
QX_SFR(PRODL, 0xFF3);
QX_SFR(PRODH, 0xFF4);
QX_SFR(TABLAT, 0xFF5);
QX_SFR(TBLPTRL, 0xFF6);
QX_SFR(TBLPTRH, 0xFF7);
QX_SFR(TBLPTRU, 0xFF8);
volatile __at(0xFF2) __INTCONbits_t INTCONbits;
