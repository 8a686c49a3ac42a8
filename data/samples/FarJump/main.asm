; main.asm - FarJump: the main loop in page 0 (words 0x0000-0x1FFF) calls and jumps into
; page 1 (from word 0x2000) with ACALL / AGOTO; plain GOTO and CALL stay inside their page
        INCLUDE QX.INC
        INCLUDE "far.inc"
        INCLUDE "mathlib.inc"
        GLOBAL  start
        EXTERN  far_work, far_loop, mul8

        ORG     0x0000
        AGOTO   start
        ORG     0x0008
        RETIE

        ORG     0x0100
start:
        CLRR    steps
        CALL    near_work       ; same page: a plain CALL is right
        ACALL   far_work        ; page 1: two-word absolute call
        MOVAR   far_value
        MOVAR   mul_a
        MOVIA   2
        MOVAR   mul_b
        ACALL   mul8
        AGOTO   far_loop        ; continues in page 1

near_work:
        INCR    steps,1
        RETURN
        END
