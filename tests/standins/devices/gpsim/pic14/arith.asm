; ADDWF, SUBWF, SUBLW, ADDLW and the logic group over edge values: result and flags of each.
        include "common.inc"

addwf_case macro x, y
        movlw   x
        movwf   tmp1
        movlw   y
        addwf   tmp1,f
        flags
        movf    tmp1,w
        put
        endm

subwf_case macro x, y
        movlw   x
        movwf   tmp1
        movlw   y
        subwf   tmp1,w
        flags
        put
        endm

sublw_case macro x, y
        movlw   y
        sublw   x
        flags
        put
        endm

        start
        addwf_case 0, 0
        addwf_case 1, 255
        addwf_case 8, 8
        addwf_case 15, 1
        addwf_case 127, 1
        addwf_case 128, 128
        addwf_case 255, 255
        addwf_case 0x99, 0x67
        subwf_case 0, 0
        subwf_case 5, 3
        subwf_case 3, 5
        subwf_case 0x10, 1
        subwf_case 0x80, 1
        subwf_case 0, 255
        subwf_case 255, 255
        sublw_case 0, 0
        sublw_case 5, 3
        sublw_case 3, 5
        sublw_case 0x10, 0x01
        sublw_case 0x20, 0x11
        movlw   255
        addlw   1
        flags
        movlw   0x0F
        addlw   0x01
        flags
        put
        movlw   0xF0
        movwf   tmp1
        movlw   0x0F
        iorwf   tmp1,w
        flags
        put
        andwf   tmp1,f
        flags
        movlw   0xFF
        xorwf   tmp1,w
        flags
        put
        comf    tmp1,f
        flags
        incf    tmp1,w
        flags
        put
        movlw   0
        movwf   tmp2
        decf    tmp2,f
        flags
        incf    tmp2,f
        flags
        movf    tmp2,f
        flags
        iorlw   0
        flags
        andlw   0x0F
        xorlw   0x0F
        flags
        put
done    goto    done
        end
