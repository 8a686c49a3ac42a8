; main.asm - Blink14: counts on the LED port, slowed down by a delay routine,
; and keeps the number of one bits of counter * 3 (math library MathLib14.A)
        INCLUDE QX.INC
        INCLUDE "blink.inc"
        INCLUDE "mathlib.inc"
        EXTERN  delay, mul8, popcount

        ORG     0000H
        GOTO    start
        ORG     0x8
        RETIE                   ; no interrupts used

        CODE
start:
        CLRR    counter
loop:
        INCR    counter,1
        MOVR    counter,0
        MOVAR   mul_a
        MOVIA   3
        MOVAR   mul_b
        CALL    mul8
        MOVR    mul_lo,0
        CALL    popcount
        MOVAR   ones
        MOVR    counter,0
        MOVAR   LEDS
        CALL    delay
        GOTO    loop
        END
