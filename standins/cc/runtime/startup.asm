; Start-up of a compiled C program (the reset vector jumps here): bank 0's general-purpose RAM
; cleared (C's zero-initialised globals; ram.inc, written by the build per chip, names it),
; then the initial values of the initialised data (__cinit, made by the linker), then main.
        INCLUDE QX.INC
        INCLUDE ram.inc
        GLOBAL  __sdcc_gsinit_startup
        EXTERN  __cinit
        EXTERN  _main
        CODE
__sdcc_gsinit_startup:
        BANKBSR0
        MOVIA   RAM_FIRST
        MOVAR   FSR0
clear:
        CLRR    INDF
        MOVR    FSR0, 0
        XORIA   RAM_LAST
        JBTS0   STATUS, Z
        GOTO    cleared
        INCR    FSR0, 1
        GOTO    clear
cleared:
        CALL    __cinit
        GOTO    _main
        END
