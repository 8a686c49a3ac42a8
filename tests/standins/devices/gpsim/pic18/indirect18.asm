; LFSR, INDF, POSTINC, POSTDEC, PREINC and PLUSW on FSR0 and FSR1, MOVFF across banks, the
; access bank against BSR.
        include "common18.inc"

        start
        setfsr    0, 0x120
        movlw   0x11
        movwf   POSTINC0, a
        movlw   0x22
        movwf   POSTINC0, a
        movlw   0x33
        movwf   INDF0, a
        movlw   0x44
        movwf   PREINC0, a
        movlw   0x55
        movwf   POSTDEC0, a
        movlw   0x66
        movwf   POSTDEC0, a
        movlw   3
        movf    PLUSW0, w, a
        put
        keep    FSR0L
        keep    FSR0H
        setfsr    1, 0x1FF
        incf    POSTINC1, f, a  ; read-modify-write moves FSR1 once
        keep    FSR1L
        keep    FSR1H
        movlw   0xFE
        movf    PLUSW1, w, a    ; 0x200 - 2
        put
        ; MOVFF across banks
        movff   0x121, 0x2A0
        movff   0x2A0, 0x0A0
        ; banked against access
        movlb   1
        movlw   0x77
        movwf   0x30, b         ; 0x130
        movwf   0x31, a         ; 0x031
        movf    0x20, w, b      ; 0x120
        put
        movlb   2
        incf    0xA0, f, b      ; 0x2A0
        movlb   0
        movf    0x0A0, w, b     ; 0x0A0 (bank 0)
        put
        ; INDF0 onto an indirect register reads 0
        setfsr    0, INDF1
        movf    INDF0, w, a
        put
        ; INDF onto an SFR
        setfsr    0, PRODL
        movlw   0x9A
        movwf   INDF0, a
        keep    PRODL
done    bra     done
        end
