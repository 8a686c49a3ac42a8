; FSR/INDF across banks 0 and 1, INDF pointing at core registers (STATUS, FSR, PCLATH, PCL and
; their places in bank 1), direct access to bank 1 through RP0.
        include "common.inc"
        start
        ; fill 0xA0.. through INDF, read them back directly in bank 1
        movlw   0xA0
        movwf   tmp1            ; tmp1 = pointer into bank 1
        movlw   0x5A
        movwf   tmp2
        movf    FSR,w
        movwf   0x60            ; keep the result pointer
        movf    tmp1,w
        movwf   FSR
        movf    tmp2,w
        movwf   INDF
        incf    FSR,f
        comf    tmp2,w
        movwf   INDF
        bsf     STATUS,RP0
        movf    0x20,w          ; 0xA0
        addwf   0x21,w          ; 0xA1
        movwf   0x22            ; 0xA2
        bcf     STATUS,RP0
        movf    0x60,w
        movwf   FSR
        movlw   0xA2
        movwf   tmp1
        ; read 0xA2 through INDF from bank 0
        movf    FSR,w
        movwf   0x61
        movf    tmp1,w
        movwf   FSR
        movf    INDF,w
        movwf   tmp2
        movf    0x61,w
        movwf   FSR
        movf    tmp2,w
        put
        ; INDF onto STATUS: set C and Z through it
        movf    FSR,w
        movwf   0x61
        movlw   STATUS
        movwf   FSR
        movlw   0x1D            ; TO, PD, Z, C (TO and PD cannot be written)
        movwf   INDF
        swapf   STATUS,w
        movwf   tmp2
        movlw   0x83            ; STATUS's place in bank 1
        movwf   FSR
        clrf    INDF
        swapf   STATUS,w
        movwf   tmp1
        movf    0x61,w
        movwf   FSR
        movf    tmp2,w
        put
        movf    tmp1,w
        put
        ; INDF onto PCLATH, then onto PCL: a jump to 0x100 + 0x10
        movf    FSR,w
        movwf   0x61
        movlw   PCLATH
        movwf   FSR
        movlw   1
        movwf   INDF
        movlw   PCL
        movwf   FSR
        movlw   0x10
        movwf   INDF            ; jumps
        goto    done            ; not reached

        org     0x110
        movf    0x61,w
        movwf   FSR
        movf    PCLATH,w
        put
        ; INDF onto FSR itself, and onto INDF (reads 0)
        movlw   FSR
        movwf   FSR
        movf    INDF,w
        movwf   tmp1
        clrf    FSR
        movf    INDF,w
        movwf   tmp2
        movf    0x61,w
        movwf   FSR
        movf    tmp1,w
        put
        movf    tmp2,w
        put
done    goto    done
        end
