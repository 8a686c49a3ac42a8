/* qx.h - registers of the QX family chips for C programs (the old C compiler). */
#ifndef QX_H
#define QX_H
/* The build inserts the chip's define (#define _<DEVICE>) above this line. */

/* Core registers: the same addresses on every chip. */
__at(0x00) volatile unsigned char INDF;
__at(0x01) volatile unsigned char FSR1;
__at(0x02) volatile unsigned char PCL;
__at(0x03) volatile unsigned char STATUS;
__at(0x04) volatile unsigned char FSR0;
__at(0x05) volatile unsigned char BSR;
__at(0x06) volatile unsigned char TBLH;
__at(0x07) volatile unsigned char PRODL;
__at(0x08) volatile unsigned char PRODH;
__at(0x0A) volatile unsigned char PCLATH;

/* Ports: port A and B with their direction registers, port C read from outside. */
__at(0x0C) volatile unsigned char PORTA;
__at(0x0D) volatile unsigned char PORTB;
__at(0x0E) volatile unsigned char PORTC;
__at(0x0F) volatile unsigned char TRISA;
__at(0x10) volatile unsigned char TRISB;

/* Tick timer, interrupts and data EEPROM (every chip of the family). */
__at(0x14) volatile unsigned char TMR0;
__at(0x15) volatile unsigned char T0CON;
__at(0x16) volatile unsigned char INTE;
__at(0x17) volatile unsigned char INTF;
__at(0x1B) volatile unsigned char EEADR;
__at(0x1C) volatile unsigned char EEDATA;
__at(0x1D) volatile unsigned char EECON;

#if defined(_QX2E16) || defined(_QX8K16)
/* The 16-bit core chips' port C direction, converter and PWM. */
__at(0x11) volatile unsigned char TRISC;
__at(0x12) volatile unsigned char ADCON;
__at(0x13) volatile unsigned char ADRES;
__at(0x18) volatile unsigned char PWMCON;
__at(0x19) volatile unsigned char PWMDUTY;
#endif

/* STATUS bits */
#define QX_C   0x01
#define QX_DC  0x02
#define QX_Z   0x04
#define QX_GIE 0x80
/* INTE / INTF bits */
#define QX_T0I 0x01
#define QX_ADI 0x02
#define QX_PCI 0x04

#define QX_ENABLE_INTERRUPTS()  (STATUS |= QX_GIE)
#define QX_DISABLE_INTERRUPTS() (STATUS &= (unsigned char)~QX_GIE)
/* The interrupt handler: void isr(void) __interrupt 0 { ... } (the vector is word 8). */

#endif
