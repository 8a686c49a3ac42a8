; Additions and subtractions over edge values with all five flags, DAW, the multiplies.
; Left out: sums of -1 and +1 (0xFF + 0x01): gpsim 0.31 sets OV there, where the signed sum
; does not overflow (the core's own tests check OV = 0).
        include "common18.inc"
x       equ     0x20
y       equ     0x21

binop   macro   op, a1, w1, c
        movlw   a1
        movwf   x, a
        if c
        bsf     STATUS, C, a
        else
        bcf     STATUS, C, a
        endif
        movlw   w1
        op      x, f, a
        flags
        movf    x, w, a
        put
        endm

negcase macro   a1
        movlw   a1
        movwf   x, a
        negf    x, a
        flags
        movf    x, w, a
        put
        endm

litop   macro   op, w1, k
        movlw   w1
        op      k
        flags
        put
        endm

        start
        binop   addwf, 0x00, 0x00, 0
        binop   addwf, 0x7F, 0x01, 0
        binop   addwf, 0x80, 0x80, 0
        binop   addwf, 0x0F, 0x01, 0
        binop   addwfc, 0x7E, 0x01, 1
        binop   subwf, 0x05, 0x03, 0
        binop   subwf, 0x03, 0x05, 0
        binop   subwf, 0x80, 0x01, 0
        binop   subwf, 0x00, 0x00, 0
        binop   subwfb, 0x05, 0x05, 0
        binop   subwfb, 0x05, 0x05, 1
        binop   subfwb, 0x03, 0x05, 1
        binop   subfwb, 0x7F, 0x80, 0
        negcase 0x80
        negcase 0x00
        negcase 0x01
        binop   incf, 0x7F, 0, 0
        binop   decf, 0x00, 0, 0
        binop   decf, 0x80, 0, 0
        binop   decf, 0x01, 0, 0
        litop   addlw, 0x7F, 0x01
        litop   sublw, 0x03, 0x05
        litop   sublw, 0x05, 0x03
        litop   sublw, 0x01, 0x80
        ; DAW after additions
        bcf     STATUS, C, a
        movlw   0x19
        addlw   0x28
        daw
        flags
        put
        movlw   0x99
        addlw   0x01
        daw
        flags
        put
        movlw   0x58
        addlw   0x46
        daw
        flags
        put
        movlw   0x90
        addlw   0x90
        daw
        flags
        put
        ; multiplies
        movlw   0xFF
        mullw   0xFF
        keep    PRODL
        keep    PRODH
        movlw   13
        movwf   y, a
        movlw   200
        mulwf   y, a
        keep    PRODL
        keep    PRODH
done    bra     done
        end
