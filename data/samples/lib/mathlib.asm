; mathlib.asm - 8 x 8 bit multiplication by shift and add (runs on both cores)
        INCLUDE QX.INC
        INCLUDE "mathlib.inc"
        GLOBAL  mul8

; mul8: mul_hi:mul_lo = mul_a * mul_b
mul8:
        CLRR    mul_hi
        CLRR    mul_lo
        MOVIA   8
        MOVAR   mul_cnt
mul8_loop:
        MOVR    mul_a,0
        BCLR    STATUS,C
        RRR     mul_b,1         ; next multiplier bit into C
        JBTS0   STATUS,C
        ADDAR   mul_hi,1        ; add the multiplicand, carry into C
        RRR     mul_hi,1
        RRR     mul_lo,1
        DJZR    mul_cnt,1
        GOTO    mul8_loop
        RETURN
        END
