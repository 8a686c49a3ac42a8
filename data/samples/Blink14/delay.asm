; delay.asm - busy wait of DELAY_LOOPS x 255 rounds
        INCLUDE QX.INC
        INCLUDE "blink.inc"
        GLOBAL  delay

delay:
        MOVIA   DELAY_LOOPS
        MOVAR   dly1
d_outer:
        MOVIA   0xFF
        MOVAR   dly2
d_inner:
        DJZR    dly2,1
        GOTO    d_inner
        DJZR    dly1,1
        GOTO    d_outer
        RETURN
        END
