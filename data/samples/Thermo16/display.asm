; display.asm - four multiplexed seven-segment digits, one digit per timer tick
        INCLUDE QX.INC
        INCLUDE "ports.inc"
        INCLUDE "thermo.inc"
        EXTERN  bin_to_bcd, temp_to_celsius, read_table
        GLOBAL  display_init, display_show, display_render, seg_of

SEG_BLANK       EQU     0x00
SEG_MINUS       EQU     0x40
SEG_C           EQU     0x39
SEG_S           EQU     0x6D
SEG_H           EQU     0x76
SEG_D           EQU     0x5E
SEG_E           EQU     0x79
SEG_R           EQU     0x50

display_init:
        CLRR    disp_pos
        MOVIA   SEG_MINUS
        MOVAR   disp_buf
        MOVAR   disp_buf+1
        MOVAR   disp_buf+2
        MOVAR   disp_buf+3
        RETURN

; display_show: switch the next digit on (called every tick); a full refresh of the digit
; buffer happens when the scan returns to the first digit
display_show:
        MOVIA   0xF0
        ANDAR   PORTA,1                 ; all digit drivers off
        INCR    disp_pos,1
        MOVIA   DIGITS - 1
        ANDAR   disp_pos,1
        JBTS1   STATUS,Z
        GOTO    ds_output
        CALL    display_render
ds_output:
        MOVIA   disp_buf
        ADDAR   disp_pos,0
        MOVAR   FSR0
        MOVR    INDF,0
        MOVAR   PORTB                   ; the digit's segments
        MOVIA   low(digit_bits)
        MOVAR   FSR0
        MOVIA   high(digit_bits)
        MOVAR   FSR1
        MOVR    disp_pos,0
        CALL    read_table
        ORAR    PORTA,1                 ; its driver on
        RETURN

digit_bits:
        RETIA   0x01
        RETIA   0x02
        RETIA   0x04
        RETIA   0x08

; display_render: fill disp_buf for the current mode
display_render:
        JBTS0   flags,F_SENSOR
        GOTO    render_error
        MOVR    mode,0
        JNCMPAI MODE_TEMP
        GOTO    render_temp
        JNCMPAI MODE_SET
        GOTO    render_set
        JNCMPAI MODE_HYST
        GOTO    render_hyst
        GOTO    render_duty

render_temp:
        MOVR    temp,0
        CALL    temp_to_celsius
        MOVAR   work2
        MOVIA   SEG_BLANK
        JBTS1   STATUS,C
        MOVIA   SEG_MINUS
        MOVAR   disp_buf
        MOVR    work2,0
        CALL    three_digits_tail
        MOVIA   SEG_C
        MOVAR   disp_buf+3
        RETURN

render_set:
        MOVIA   SEG_S
        MOVAR   disp_buf
        MOVR    setpoint,0
        CALL    temp_to_celsius
        CALL    three_digits_tail
        MOVIA   SEG_C
        MOVAR   disp_buf+3
        RETURN

render_hyst:
        MOVIA   SEG_H
        MOVAR   disp_buf
        MOVIA   SEG_BLANK
        MOVAR   disp_buf+1
        MOVAR   disp_buf+2
        MOVR    hysteresis,0
        CALL    seg_of
        MOVAR   disp_buf+3
        RETURN

render_duty:
        MOVIA   SEG_D
        MOVAR   disp_buf
        MOVR    duty,0
        CALL    bin_to_bcd
        MOVR    bcd_hund,0
        CALL    seg_of
        MOVAR   disp_buf+1
        MOVR    bcd_tens,0
        CALL    seg_of
        MOVAR   disp_buf+2
        MOVR    bcd_ones,0
        CALL    seg_of
        MOVAR   disp_buf+3
        RETURN

render_error:
        MOVIA   SEG_E
        MOVAR   disp_buf
        MOVIA   SEG_R
        MOVAR   disp_buf+1
        MOVAR   disp_buf+2
        MOVIA   SEG_BLANK
        MOVAR   disp_buf+3
        RETURN

; three_digits_tail: A = 0..99 into digits 1 and 2, leading zero blanked
three_digits_tail:
        CALL    bin_to_bcd
        MOVR    bcd_tens,0
        JBTS0   STATUS,Z
        GOTO    tens_blank
        CALL    seg_of
        GOTO    tens_done
tens_blank:
        MOVIA   SEG_BLANK
tens_done:
        MOVAR   disp_buf+1
        MOVR    bcd_ones,0
        CALL    seg_of
        MOVAR   disp_buf+2
        RETURN

; seg_of: A = segment pattern of the hexadecimal digit in A (low nibble)
seg_of:
        ANDIA   0x0F
        MOVAR   work1
        MOVIA   low(segments)
        MOVAR   FSR0
        MOVIA   high(segments)
        MOVAR   FSR1
        MOVR    work1,0
        CALL    read_table
        RETURN

segments:
        RETIA   0x3F                    ; 0
        RETIA   0x06                    ; 1
        RETIA   0x5B                    ; 2
        RETIA   0x4F                    ; 3
        RETIA   0x66                    ; 4
        RETIA   0x6D                    ; 5
        RETIA   0x7D                    ; 6
        RETIA   0x07                    ; 7
        RETIA   0x7F                    ; 8
        RETIA   0x6F                    ; 9
        RETIA   0x77                    ; A
        RETIA   0x7C                    ; b
        RETIA   0x39                    ; C
        RETIA   0x5E                    ; d
        RETIA   0x79                    ; E
        RETIA   0x71                    ; F
        END
