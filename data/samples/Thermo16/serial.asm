; serial.asm - status line on a bit-banged serial output (8N1, 9600 baud at 4 MHz)
        INCLUDE QX.INC
        INCLUDE "ports.inc"
        INCLUDE "thermo.inc"
        EXTERN  bin_to_bcd, temp_to_celsius, read_table
        GLOBAL  serial_init, serial_status, tx_char, tx_text, tx_hex

BIT_DELAY       EQU     32              ; loop rounds per bit (104 us)

serial_init:
        BSET    PORTA,TXPIN
        RETURN

; serial_status: "T=-12C S=21C H=2 D=128 OK" or "... ALARM" / "... SENSOR", CR LF
serial_status:
        MOVIA   MSG_TEMP
        CALL    tx_text
        MOVR    temp,0
        CALL    tx_signed
        MOVIA   'C'
        CALL    tx_char
        MOVIA   MSG_SET
        CALL    tx_text
        MOVR    setpoint,0
        CALL    tx_signed
        MOVIA   'C'
        CALL    tx_char
        MOVIA   MSG_HYST
        CALL    tx_text
        MOVR    hysteresis,0
        CALL    tx_decimal
        MOVIA   MSG_DUTY
        CALL    tx_text
        MOVR    duty,0
        CALL    tx_decimal
        MOVIA   MSG_OK
        JBTS0   flags,F_ALARM
        MOVIA   MSG_ALARM
        JBTS0   flags,F_SENSOR
        MOVIA   MSG_SENSOR
        CALL    tx_text
        MOVIA   MSG_EOL
        CALL    tx_text
        RETURN

; tx_signed: A = C + 40, sent as a signed number of degrees
tx_signed:
        CALL    temp_to_celsius
        MOVAR   work2
        JBTS0   STATUS,C
        GOTO    ts_plus
        MOVIA   '-'
        CALL    tx_char
ts_plus:
        MOVR    work2,0
        ; fall through

; tx_decimal: A = 0..255 without leading zeros
tx_decimal:
        CALL    bin_to_bcd
        MOVR    bcd_hund,0
        JBTS0   STATUS,Z
        GOTO    td_tens
        ADDIA   '0'
        CALL    tx_char
        MOVR    bcd_tens,0
        GOTO    td_tens_digit
td_tens:
        MOVR    bcd_tens,0
        JBTS0   STATUS,Z
        GOTO    td_ones
td_tens_digit:
        ADDIA   '0'
        CALL    tx_char
td_ones:
        MOVR    bcd_ones,0
        ADDIA   '0'
        CALL    tx_char
        RETURN

; tx_hex: A as two hexadecimal digits
tx_hex:
        MOVAR   work2
        SWAPR   work2,0
        CALL    hex_digit
        CALL    tx_char
        MOVR    work2,0
        CALL    hex_digit
        CALL    tx_char
        RETURN
hex_digit:
        ANDIA   0x0F
        MOVAR   work1
        MOVIA   10
        JGAR    work1                   ; skip when 10 > digit
        GOTO    hd_letter
        MOVR    work1,0
        ADDIA   '0'
        RETURN
hd_letter:
        MOVR    work1,0
        ADDIA   'A' - 10
        RETURN

; tx_text: A = offset of a zero-terminated text in the message table
tx_text:
        MOVAR   work1
tt_next:
        MOVIA   low(messages)
        MOVAR   FSR0
        MOVIA   high(messages)
        MOVAR   FSR1
        MOVR    work1,0
        CALL    read_table
        ANDIA   0xFF
        JBTS0   STATUS,Z
        RETURN
        CALL    tx_char
        INCR    work1,1
        GOTO    tt_next

; tx_char: send A (start bit, 8 data bits LSB first, stop bit); interrupts stay off meanwhile
tx_char:
        MOVAR   tx_byte
        BCLR    STATUS,GIE
        BCLR    PORTA,TXPIN             ; start bit
        CALL    bit_wait
        MOVIA   8
        MOVAR   tx_bits
tc_bit:
        RRR     tx_byte,1
        JBTS1   STATUS,C
        GOTO    tc_zero
        BSET    PORTA,TXPIN
        GOTO    tc_wait
tc_zero:
        BCLR    PORTA,TXPIN
tc_wait:
        CALL    bit_wait
        DJZR    tx_bits,1
        GOTO    tc_bit
        BSET    PORTA,TXPIN             ; stop bit
        CALL    bit_wait
        BSET    STATUS,GIE
        RETURN

bit_wait:
        MOVIA   BIT_DELAY
        MOVAR   work0
bw_loop:
        NOP
        DJZR    work0,1
        GOTO    bw_loop
        RETURN

; message table: zero-terminated texts, one character per word
MSG_TEMP        EQU     0
MSG_SET         EQU     3
MSG_HYST        EQU     7
MSG_DUTY        EQU     11
MSG_OK          EQU     15
MSG_ALARM       EQU     19
MSG_SENSOR      EQU     26
MSG_EOL         EQU     34
messages:
        RETIA   'T'                     ; 0: "T="
        RETIA   '='
        RETIA   0
        RETIA   ' '                     ; 3: " S="
        RETIA   'S'
        RETIA   '='
        RETIA   0
        RETIA   ' '                     ; 7: " H="
        RETIA   'H'
        RETIA   '='
        RETIA   0
        RETIA   ' '                     ; 11: " D="
        RETIA   'D'
        RETIA   '='
        RETIA   0
        RETIA   ' '                     ; 15: " OK"
        RETIA   'O'
        RETIA   'K'
        RETIA   0
        RETIA   ' '                     ; 19: " ALARM"
        RETIA   'A'
        RETIA   'L'
        RETIA   'A'
        RETIA   'R'
        RETIA   'M'
        RETIA   0
        RETIA   ' '                     ; 26: " SENSOR"
        RETIA   'S'
        RETIA   'E'
        RETIA   'N'
        RETIA   'S'
        RETIA   'O'
        RETIA   'R'
        RETIA   0
        RETIA   13                      ; 34: CR LF
        RETIA   10
        RETIA   0
        END
