; Computed jumps through ADDWF PCL with PCLATH inside a 256-word block, RETLW tables, nested
; calls.
        include "common.inc"
        start
        movlw   high table
        movwf   PCLATH
        clrf    tmp2
next    movf    tmp2,w
        call    table
        put
        incf    tmp2,f
        movlw   6
        subwf   tmp2,w
        btfss   STATUS,Z
        goto    next
        movlw   high jumps
        movwf   PCLATH
        movlw   2
        call    jumps
        put
        call    outer
        put
done    goto    done

outer   call    inner
        addlw   1
        return
inner   movlw   0x40
        return

        org     0x120
table   addwf   PCL,f
        retlw   0x11
        retlw   0x22
        retlw   0x33
        retlw   0x44
        retlw   0x55
        retlw   0x66

        org     0x1F0
jumps   addwf   PCL,f
        goto    j0
        goto    j1
        goto    j2
j0      retlw   0xA0
j1      retlw   0xA1
j2      retlw   0xA2
        end
