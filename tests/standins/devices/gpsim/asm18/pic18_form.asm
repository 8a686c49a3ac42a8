; The PIC18F4550 form of family_form.asm, instruction for instruction: gpsim runs this one, our
; core runs what qxasm makes of the other. Results go through FSR2 (POSTINC2) from 0x300 on.
; FSRs are set with plain writes (gpsim does not see LFSR's value for indirect access).
        include "p18f4550.inc"
        radix   dec
        config  WDT = OFF, LVP = OFF, XINST = OFF, PBADEN = OFF, MCLRE = OFF

        org     0
        goto    main
        org     0x20
main    lfsr    2, 0x300
        movlw   3
        movwf   FSR2H, a
        movlw   0
        movwf   FSR2L, a
        ; 16-bit addition 0x12F0 + 0x0125
        movlw   0xF0
        movwf   0x20, a
        movlw   0x12
        movwf   0x21, a
        movlw   0x25
        addwf   0x20, f, a
        movlw   0x01
        addwfc  0x21, f, a
        movff   0x20, POSTINC2
        movff   0x21, POSTINC2
        ; 16-bit subtraction 0x1000 - 0x0001
        movlw   0x00
        movwf   0x25, a
        movlw   0x10
        movwf   0x26, a
        movlw   1
        subwf   0x25, f, a
        movlw   0
        subwfb  0x26, f, a
        movff   0x25, POSTINC2
        movff   0x26, POSTINC2
        ; multiply
        movlw   0x1F
        mullw   0x13
        movff   PRODL, POSTINC2
        movff   PRODH, POSTINC2
        ; a counted loop with a backward branch
        movlw   5
        movwf   0x22, a
        clrf    0x23, a
loop    incf    0x23, f, a
        decfsz  0x22, f, a
        bra     loop
        movff   0x23, POSTINC2
        ; conditional branches forward
        movlw   0x80
        addlw   0x80
        bnz     skip1
        bc      got_c
skip1   movlw   0xEE
got_c   movwf   POSTINC2, a
        bnc     done
        ; banked access
        movlb   2
        movlw   0x5A
        movwf   0x10, b
        swapf   0x10, w, b
        movwf   POSTINC2, a
        bsf     0x10, 7, b
        btg     0x10, 0, b
        bcf     0x10, 3, b
        movff   0x210, POSTINC2
        ; table read of a word
        movlw   upper table
        movwf   TBLPTRU, a
        movlw   high table
        movwf   TBLPTRH, a
        movlw   low table
        movwf   TBLPTRL, a
        tblrd*+
        movff   TABLAT, POSTINC2
        tblrd*+
        movff   TABLAT, POSTINC2
        ; calls: fast return, relative call, literal return
        movlw   0x44
        call    sub, 1
        movwf   POSTINC2, a
        rcall   sub2
        movwf   POSTINC2, a
        ; negate, compare and skip over a two-word instruction
        movlw   7
        movwf   0x24, a
        negf    0x24, a
        movff   0x24, POSTINC2
        movlw   9
        cpfsgt  0x24, a
        movff   0x24, 0x27
        movlw   0x11
        cpfslt  0x24, a
        movwf   POSTINC2, a
        rlcf    0x24, w, a
        movwf   POSTINC2, a
        rrncf   0x24, w, a
        movwf   POSTINC2, a
        btfsc   STATUS, C, a
        setf    POSTINC2, a
        iorlw   0x0F
        xorlw   0x3C
        andlw   0xF3
        movwf   POSTINC2, a
        comf    0x24, f, a
        rrcf    0x24, f, a
        rlncf   0x24, f, a
        movff   0x24, POSTINC2
        movff   STATUS, POSTINC2
done    bra     done

sub     addlw   1
        return  1
sub2    retlw   0x99

        org     0x1000
table   db      0x34, 0x12
        end
