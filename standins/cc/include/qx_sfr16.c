/* Definitions of the PIC18-mode registers declared in xc.h, the core registers SDCC's start-up
   code and run-time library refer to among them. */
#include "qx_bits.h"

#define QX_SFR(name, address) __sfr __at(address) name;
#include "qx_regs16.h"

volatile __at(0xFF2) __INTCONbits_t INTCONbits;

/* Generic pointers with the EEPROM tag call these (the part's device library would bind them to
   its EEPROM routines). The family chips have no EEPROM behind such pointers: a read gives 0, a
   write does nothing. */
void __eeprom_gptrget1(void) __naked {
    __asm
        retlw 0
    __endasm;
}
void __eeprom_gptrget2(void) __naked {
    __asm
        clrf _PRODL, 0
        retlw 0
    __endasm;
}
void __eeprom_gptrget3(void) __naked {
    __asm
        clrf _PRODL, 0
        clrf _PRODH, 0
        retlw 0
    __endasm;
}
void __eeprom_gptrget4(void) __naked {
    __asm
        clrf _PRODL, 0
        clrf _PRODH, 0
        clrf _FSR0H, 0
        retlw 0
    __endasm;
}
void __eeprom_gptrput1(void) __naked { __asm return __endasm; }
void __eeprom_gptrput2(void) __naked { __asm return __endasm; }
void __eeprom_gptrput3(void) __naked { __asm return __endasm; }
void __eeprom_gptrput4(void) __naked { __asm return __endasm; }
