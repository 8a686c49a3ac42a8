; main.asm - Counter16: counts 0..9 on a seven-segment display (pattern table read with RDT),
; squares the count with MULAR and again with the library's mul8, and runs a jump table
        INCLUDE QX.INC
        INCLUDE "counter.inc"
        INCLUDE "mathlib.inc"
        EXTERN  digit_of, jump_case, mul8

        ORG     0x0000
        GOTO    main
        ORG     0x0008
        RETIE

        CODE
main:
        MOVIR   count,0
next:
        MOVR    count,0
        CALL    digit_of
        MOVAR   DISPLAY
        MOVR    count,0
        MULAR   count           ; PRODH:PRODL = count * count
        MOVR    PRODL,0
        MOVAR   square_lo
        MOVR    count,0
        MOVAR   mul_a
        MOVAR   mul_b
        CALL    mul8            ; the same square in software
        MOVR    mul_lo,0
        SUBRA   square_lo,0     ; A = square_lo - mul_lo, zero when both agree
        MOVAR   result
        MOVR    count,0
        ANDIA   0x03
        JCMPAI  3
        CALL    jump_case       ; only for 0, 1 and 2
        INCR    count,1
        MOVR    count,0
        JNCMPAI 10
        CLRR    count
        GOTO    next
        END
