; bits.asm - bit counting
        INCLUDE QX.INC
        INCLUDE "mathlib.inc"
        GLOBAL  popcount

; popcount: A = number of one bits in A
popcount:
        MOVAR   pc_val
        CLRR    pc_cnt
pc_loop:
        MOVR    pc_val,1        ; Z when nothing is left
        JBTS0   STATUS,Z
        GOTO    pc_done
        BCLR    STATUS,C
        RRR     pc_val,1
        JBTS0   STATUS,C
        INCR    pc_cnt,1
        GOTO    pc_loop
pc_done:
        MOVR    pc_cnt,0
        RETURN
        END
