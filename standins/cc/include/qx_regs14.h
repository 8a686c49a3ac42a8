/* PIC14-mode registers, one QX_SFR(name, address) each; xc.h declares them, qx_sfr14.c
   defines them. */
QX_SFR(INDF, 0x00)
QX_SFR(TMR0, 0x01)
QX_SFR(PCL, 0x02)
QX_SFR(STATUS, 0x03)
QX_SFR(FSR, 0x04)
QX_SFR(PORTA, 0x05)
QX_SFR(PORTB, 0x06)
QX_SFR(PCLATH, 0x0A)
QX_SFR(INTCON, 0x0B)
QX_SFR(OPTION_REG, 0x81)
QX_SFR(TRISA, 0x85)
QX_SFR(TRISB, 0x86)
