; Sweep18: a phase accumulator on the QX8P18. Timer0 interrupts every 256 cycles; each tick
; adds the current 16-bit step to the 16-bit phase and puts the phase's high byte on PORTB.
; Every 256 ticks the next step is read from a table in program memory (table.asm).
; Code addresses on this core are byte addresses: the vectors are at 0x0000 and 0x0008.
        INCLUDE "qx8p18.inc"
        INCLUDE "sweep.inc"
        EXTERN  load_step

        ORG     0x0000
        GOTO    main
        ORG     0x0008
        GOTO    isr

        CODE
main:   CLRR    phase_lo
        CLRR    phase_hi
        CLRR    count_lo
        CLRR    count_hi
        CLRR    ticks
        CLRR    index
        CALL    load_step
        MOVIA   0xC8            ; Timer0 on, 8-bit, counting cycles without prescaler
        MOVAR   T0CON
        BSET    INTCON, TMR0IE
        BSET    INTCON, GIE
loop:   INCR    count_lo, F     ; 16-bit count of the rounds
        RJBNC   loop
        INCR    count_hi, F
        RGOTO   loop

; High-priority interrupt: W, STATUS and BSR wait on the fast register stack.
isr:    BCLR    INTCON, TMR0IF
        MOVR    step_lo, W
        ADDAR   phase_lo, F
        MOVR    step_hi, W
        ADCAR   phase_hi, F
        MOVRR   phase_hi, PORTB
        INCR    ticks, F
        RJBNZ   isr_done
        CALL    load_step
isr_done:
        RETIES

        END
