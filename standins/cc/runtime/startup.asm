; Start-up of a compiled C program (the reset vector jumps here): the initial values of the
; initialised data (__cinit, made by the linker), then main.
        INCLUDE QX.INC
        GLOBAL  __sdcc_gsinit_startup
        EXTERN  __cinit
        EXTERN  _main
        CODE
__sdcc_gsinit_startup:
        BANKBSR0
        CALL    __cinit
        GOTO    _main
        END
