; RLF and RRF through the carry, SWAPF, DECFSZ and INCFSZ loops, BTFSC and BTFSS.
        include "common.inc"
        start
        movlw   0x81
        movwf   tmp1
        bcf     STATUS,C
        rlf     tmp1,f
        flags
        movf    tmp1,w
        put
        rlf     tmp1,w
        flags
        put
        rrf     tmp1,f
        rrf     tmp1,f
        flags
        movf    tmp1,w
        put
        bsf     STATUS,C
        rrf     tmp1,w
        flags
        put
        swapf   tmp1,f
        movf    tmp1,w
        put
        ; a counted loop: 10 rounds of DECFSZ
        movlw   10
        movwf   tmp2
        clrf    tmp1
loop1   incf    tmp1,f
        decfsz  tmp2,f
        goto    loop1
        movf    tmp1,w
        put
        ; INCFSZ from 250 up to the wrap
        movlw   250
        movwf   tmp2
loop2   incf    tmp1,f
        incfsz  tmp2,f
        goto    loop2
        movf    tmp1,w
        put
        decfsz  tmp2,w          ; 0 - 1 = 255: no skip
        put
        ; bit tests on both values of the bit
        movlw   0x55
        movwf   tmp1
        movlw   1
        btfsc   tmp1,0
        movlw   2
        put
        btfss   tmp1,1
        movlw   3
        put
        btfsc   tmp1,1
        movlw   4
        put
        btfss   tmp1,6
        movlw   5
        put
        bcf     tmp1,0
        bsf     tmp1,7
        movf    tmp1,w
        put
done    goto    done
        end
