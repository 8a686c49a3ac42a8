; table.asm - segment patterns read with RDT, and a computed jump
        INCLUDE QX.INC
        INCLUDE "counter.inc"
        GLOBAL  digit_of, jump_case

; digit_of: A = segment pattern of the digit in A (0-9)
digit_of:
        ADDIA   low(segments)
        MOVAR   FSR0
        MOVIA   high(segments)
        JBTS0   STATUS,C
        ADDIA   1
        MOVAR   FSR1
        RDT                     ; A = low byte of the table word
        RETURN
segments:
        RETIA   0x3F            ; 0
        RETIA   0x06            ; 1
        RETIA   0x5B            ; 2
        RETIA   0x4F            ; 3
        RETIA   0x66            ; 4
        RETIA   0x6D            ; 5
        RETIA   0x7D            ; 6
        RETIA   0x07            ; 7
        RETIA   0x7F            ; 8
        RETIA   0x6F            ; 9

; jump_case: runs case 0, 1 or 2 by A
jump_case:
        MOVAR   FSR0
        MOVR    FSR0,0
        ADDAR   PCL,1
        GOTO    case0
        GOTO    case1
        GOTO    case2
case0:
        MOVIA   0x10
        GOTO    case_end
case1:
        MOVIA   0x20
        GOTO    case_end
case2:
        MOVIA   0x30
case_end:
        MOVAR   digit
        RETURN
        END
