; Logic, moves, rotates and the bit instructions, with their flags.
        include "common18.inc"
x       equ     0x20

unop    macro   op, v
        movlw   v
        movwf   x, a
        op      x, f, a
        flags
        movf    x, w, a
        put
        endm

        start
        movlw   0xF0
        movwf   x, a
        movlw   0x0F
        iorwf   x, w, a
        flags
        put
        andwf   x, f, a
        flags
        movlw   0xFF
        xorwf   x, w, a
        flags
        put
        movlw   0x80
        xorlw   0x80
        flags
        iorlw   0x80
        flags
        andlw   0x80
        flags
        put
        unop    comf, 0x55
        unop    comf, 0xFF
        unop    swapf, 0xA5
        bsf     STATUS, C, a
        unop    rlcf, 0x80
        unop    rlcf, 0x40
        bcf     STATUS, C, a
        unop    rrcf, 0x01
        unop    rrcf, 0x02
        unop    rlncf, 0x81
        unop    rrncf, 0x01
        unop    rrncf, 0x00
        movlw   0
        movwf   x, a
        movf    x, f, a
        flags
        setf    x, a
        movf    x, w, a
        put
        clrf    x, a
        flags
        movlw   0x0F
        movwf   x, a
        btg     x, 0, a
        btg     x, 7, a
        bsf     x, 5, a
        bcf     x, 1, a
        movf    x, w, a
        put
        movlw   0x42
        movwf   WREG, a
        flags
        put
done    bra     done
        end
