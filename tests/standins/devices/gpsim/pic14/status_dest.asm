; Instructions whose destination is STATUS: the flags they set stay, the other bits take the
; result, TO and PD cannot be written. No result here sets bits 5-7: on PIC14 they select the
; bank, which the family core keeps in BSR.
        include "common.inc"
        start
        clrf    STATUS
        flags
        movlw   0x07
        movwf   STATUS
        flags
        movlw   0x00
        movwf   STATUS
        incf    STATUS,f
        flags
        movlw   0x18
        movwf   STATUS
        movlw   0xE8            ; 0x18 + 0xE8 = 0x100: C, DC, Z from the addition
        addwf   STATUS,f
        flags
        movlw   0x01
        movwf   STATUS
        movlw   0x01
        subwf   STATUS,f        ; 1 - 1: Z and C
        flags
        movlw   0x03
        movwf   STATUS
        decf    STATUS,f        ; 2: Z clear, C stays from the result
        flags
        movlw   0x00
        movwf   STATUS
        rrf     STATUS,f        ; 0x18 >> 1: C from bit 0, the rest from the result
        flags
        bcf     STATUS,C
        bsf     STATUS,DC
        bcf     STATUS,4        ; TO: not writable
        flags
        movlw   0x06
        movwf   STATUS
        xorwf   STATUS,f
        flags
        movlw   0x05
        movwf   STATUS
        iorwf   STATUS,w
        put
        flags
done    goto    done
        end
