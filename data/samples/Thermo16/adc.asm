; adc.asm - sensor sampling and the moving-average filter
        INCLUDE QX.INC
        INCLUDE "ports.inc"
        INCLUDE "thermo.inc"
        GLOBAL  adc_init, adc_start, filter_add, filter_reset

; adc_init: channel 0, converter on
adc_init:
        MOVIA   0x80                    ; ADON, channel 0
        MOVAR   ADCON
        RETURN

; adc_start: start a conversion unless one is running
adc_start:
        JBTS0   ADCON,ADGO
        RETURN
        BSET    ADCON,ADGO
        RETURN

; filter_reset: empty window
filter_reset:
        CLRR    filt_sum
        CLRR    filt_sum+1
        CLRR    filt_pos
        CLRR    filt_count
        MOVIA   filt_buf
        MOVAR   FSR0
        MOVIA   FILTER_LEN
        MOVAR   work0
fr_loop:
        CLRR    INDF
        INCR    FSR0,1
        DJZR    work0,1
        GOTO    fr_loop
        RETURN

; filter_add: A = new sample; returns A = average of the last FILTER_LEN samples
; (while the window fills, the average of the samples so far)
filter_add:
        MOVAR   work1                   ; the new sample
        MOVIA   filt_buf
        ADDAR   filt_pos,0
        MOVAR   FSR0                    ; FSR0 -> oldest sample
        MOVR    INDF,0
        SUBRA   filt_sum,1              ; sum -= oldest (low byte)
        JBTS1   STATUS,C
        DECR    filt_sum+1,1            ; borrow
        MOVR    work1,0
        MOVAR   INDF                    ; the new sample takes its place
        ADDAR   filt_sum,1              ; sum += new
        JBTS0   STATUS,C
        INCR    filt_sum+1,1
        INCR    filt_pos,1
        MOVIA   FILTER_LEN - 1
        ANDAR   filt_pos,1              ; wrap the position
        MOVR    filt_count,0
        JCMPAI  FILTER_LEN
        INCR    filt_count,1
        MOVR    filt_count,0
        JNCMPAI FILTER_LEN
        GOTO    filter_full
        GOTO    filter_partial

; the window is full: sum / FILTER_LEN by shifting
filter_full:
        MOVR    filt_sum,0
        MOVAR   work0
        MOVR    filt_sum+1,0
        MOVAR   work2
        MOVIA   FILTER_SHIFT
        MOVAR   work1
ff_shift:
        BCLR    STATUS,C
        RRR     work2,1
        RRR     work0,1
        DJZR    work1,1
        GOTO    ff_shift
        MOVR    work0,0
        RETURN

; the window is filling: sum / count by repeated subtraction
filter_partial:
        MOVR    filt_sum,0
        MOVAR   work0
        MOVR    filt_sum+1,0
        MOVAR   work2
        CLRR    work1                   ; quotient
fp_loop:
        MOVR    filt_count,0
        SUBRA   work0,1                 ; low byte -= count
        JBTS1   STATUS,C
        GOTO    fp_borrow
        INCR    work1,1
        GOTO    fp_loop
fp_borrow:
        MOVR    work2,1                 ; high byte zero: done
        JBTS0   STATUS,Z
        GOTO    fp_done
        DECR    work2,1
        INCR    work1,1
        GOTO    fp_loop
fp_done:
        MOVR    work1,0
        RETURN
        END
