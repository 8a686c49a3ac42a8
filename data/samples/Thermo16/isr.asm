; isr.asm - the interrupt handler: timer tick and ADC conversion done
        INCLUDE QX.INC
        INCLUDE "ports.inc"
        INCLUDE "thermo.inc"
        GLOBAL  isr

isr:
        PUSH                            ; A and STATUS to the shadow
        MOVR    FSR0,0
        MOVAR   isr_fsr0
        MOVR    FSR1,0
        MOVAR   isr_fsr1
        MOVR    BSR,0
        MOVAR   isr_bsr
        BANKBSR0

        JBTS0   INTF,T0IF
        CALL    isr_timer
        JBTS0   INTF,ADIF
        CALL    isr_adc

        MOVR    isr_bsr,0
        MOVAR   BSR
        MOVR    isr_fsr1,0
        MOVAR   FSR1
        MOVR    isr_fsr0,0
        MOVAR   FSR0
        POP
        RETIE

; isr_timer: count ticks and seconds
isr_timer:
        BCLR    INTF,T0IF
        BSET    flags,F_TICK
        INCR    ticks,1
        MOVR    ticks,0
        JNCMPAI TICKS_PER_SEC
        GOTO    isr_new_second
        RETURN
isr_new_second:
        CLRR    ticks
        BSET    flags,F_SECOND
        RETURN

; isr_adc: keep the conversion result for the main loop
isr_adc:
        BCLR    INTF,ADIF
        MOVR    ADRES,0
        MOVAR   sample
        BSET    flags,F_SAMPLE
        RETURN
        END
