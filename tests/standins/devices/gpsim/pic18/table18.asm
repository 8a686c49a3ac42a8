; Table reads in the four modes over a table of bytes, and TBLPTR after them.
        include "common18.inc"

        start
        movlw   upper table
        movwf   TBLPTRU, a
        movlw   high table
        movwf   TBLPTRH, a
        movlw   low table
        movwf   TBLPTRL, a
        tblrd*+
        keep    TABLAT
        tblrd*+
        keep    TABLAT
        tblrd*
        keep    TABLAT
        tblrd+*
        keep    TABLAT
        tblrd*-
        keep    TABLAT
        tblrd*
        keep    TABLAT
        keep    TBLPTRL
        keep    TBLPTRH
        ; a computed jump through PCL
        movlw   high jumps
        movwf   PCLATH, a
        movlw   4
        call    jumps
        put
done    bra     done

        org     0x800
jumps   addwf   PCL, f, a
        retlw   0xA0
        retlw   0xA1
        retlw   0xA2
        retlw   0xA3

        org     0x1000
table   db      0x12, 0x34, 0x56, 0x78, 0x9A
        end
