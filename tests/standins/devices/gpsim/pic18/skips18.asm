; Every compare-and-skip and count-and-skip, skips over one- and two-word instructions,
; conditional branches taken and not, BRA, RCALL, CALL and RETURN with and without the fast
; register stack, PUSH and POP.
        include "common18.inc"
x       equ     0x20
y       equ     0x21
n       equ     0x22

mark    macro   v
        movlw   v
        put
        endm

        start
        movlw   5
        movwf   x, a
        movlw   5
        cpfseq  x, a
        mark    1
        cpfsgt  x, a
        mark    2
        cpfslt  x, a
        mark    3
        movlw   4
        cpfsgt  x, a
        mark    4
        movlw   6
        cpfslt  x, a
        keep    x     ; skipped: a two-word instruction
        tstfsz  x, a
        goto    far1            ; taken: TSTFSZ does not skip on 5
far1    clrf    y, a
        tstfsz  y, a
        goto    done            ; skipped over both words
        movlw   3
        movwf   n, a
cnt     decfsz  n, f, a
        bra     cnt
        movf    n, w, a
        put
        movlw   2
        movwf   n, a
        dcfsnz  n, f, a
        mark    5
        dcfsnz  n, f, a
        mark    6
        movlw   0xFE
        movwf   n, a
        incfsz  n, f, a
        mark    7
        incfsz  n, f, a
        mark    8
        infsnz  n, f, a
        mark    9
        btfsc   n, 0, a
        mark    10
        btfss   n, 0, a
        mark    11
        ; conditional branches
        movlw   0
        addlw   0
        bz      b1
        mark    12
b1      bnz     b2
        mark    13
b2      movlw   0x7F
        addlw   1
        bov     b3
        mark    14
b3      bn      b4
        mark    15
b4      bnov    b5
        mark    16
b5      bnn     b6
        mark    17
b6      bc      b7
        mark    18
b7      bnc     b8
        mark    19
b8      bra     b9
        mark    20
b9      rcall   sub1
        put
        movlw   0x03            ; BSR holds 4 bits (gpsim 0.31 restores 5 from the fast stack)
        movwf   BSR, a
        movlw   0x44
        call    sub2, FAST
        put
        movf    BSR, w, a
        put
        movlb   0
        push
        pop
        call    sub3
        put
done    bra     done

sub1    movlw   0x21
        return
sub2    movlw   0x55
        movlb   2
        return  FAST
sub3    movlw   0x66
        return  0
        end
