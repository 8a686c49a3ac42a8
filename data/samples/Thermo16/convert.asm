; convert.asm - ADC value to temperature, and numbers to decimal digits
        INCLUDE QX.INC
        INCLUDE "thermo.inc"
        EXTERN  ntc_table
        GLOBAL  adc_to_temp, bin_to_bcd, temp_to_celsius, read_table

; read_table: A = byte at table word (FSR1:FSR0 + A)
read_table:
        ADDAR   FSR0,1
        JBTS0   STATUS,C
        INCR    FSR1,1
        RDT
        RETURN

; adc_to_temp: A = filtered ADC value; returns A = temperature (C + 40). A reading at the
; ends of the scale sets F_SENSOR and returns the last good temperature.
adc_to_temp:
        MOVAR   work0
        MOVIA   low(ntc_table)
        MOVAR   FSR0
        MOVIA   high(ntc_table)
        MOVAR   FSR1
        MOVR    work0,0
        CALL    read_table
        JCMPAI  0xFF
        GOTO    att_good
        BSET    flags,F_SENSOR
        MOVR    temp,0
        RETURN
att_good:
        BCLR    flags,F_SENSOR
        RETURN

; temp_to_celsius: A = C + 40; returns A = |C| and C set for a temperature below zero
temp_to_celsius:
        MOVAR   work0
        MOVIA   TEMP_OFFSET
        SUBRA   work0,0                 ; A = t - 40, C = 1 when t >= 40
        JBTS0   STATUS,C
        RETURN
        XORIA   0xFF                    ; negate: -(t - 40) = ~(t - 40) + 1
        ADDIA   1
        BCLR    STATUS,C
        RETURN

; bin_to_bcd: A = 0..255 into bcd_hund, bcd_tens, bcd_ones
bin_to_bcd:
        MOVAR   work0
        CLRR    bcd_hund
        CLRR    bcd_tens
btb_hund:
        MOVIA   100
        SUBRA   work0,0                 ; A = value - 100
        JBTS1   STATUS,C
        GOTO    btb_tens
        MOVAR   work0
        INCR    bcd_hund,1
        GOTO    btb_hund
btb_tens:
        MOVIA   10
        SUBRA   work0,0
        JBTS1   STATUS,C
        GOTO    btb_ones
        MOVAR   work0
        INCR    bcd_tens,1
        GOTO    btb_tens
btb_ones:
        MOVR    work0,0
        MOVAR   bcd_ones
        RETURN
        END
