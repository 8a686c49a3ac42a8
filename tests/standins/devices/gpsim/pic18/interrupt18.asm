; Timer0 in 8-bit mode without prescaler interrupts at the high vector while the main program
; waits in a loop; the handler counts, clears the flag and after the third interrupt leaves
; for `done` with TMR0L kept. The overflows fall between two instructions: when one falls in
; the second cycle of a two-cycle instruction, gpsim 0.31 enters the handler a cycle before the
; instruction has ended, the core after it.
        include "common18.inc"
ticks   equ     0x20

        org     0
        bra     main
        org     0x08
        incf    ticks, f, a
        bcf     INTCON, TMR0IF, a
        movlw   3
        cpfseq  ticks, a
        retfie  FAST
        bcf     INTCON, GIE, a
        keep    TMR0L
        keep    STKPTR
        bra     done

main    setfsr  2, 0x300
        setfsr  1, 0
        setfsr  0, 0
        clrf    ticks, a
        movlw   0xC8            ; on, 8-bit, internal clock, no prescaler
        movwf   T0CON, a
        bsf     INTCON, TMR0IE, a
        bsf     INTCON, GIE, a
        nop                     ; the overflows land between two BRAs
wait    bra     wait
done    bra     done
        end
