; far.asm - code placed in page 1 of the QX8K16
        INCLUDE QX.INC
        INCLUDE "far.inc"
        GLOBAL  far_work, far_loop
        EXTERN  start

        ORG     0x2000
far_work:
        MOVR    steps,0
        ADDIA   0x40
        RETURN

far_loop:
        INCR    steps,1
        MOVR    steps,0
        MOVAR   PORT
        JNCMPAI 0x80
        GOTO    far_loop        ; same page
        AGOTO   start           ; back to page 0
        END
