; settings.asm - the settings block in the data EEPROM: set point, hysteresis, display mode,
; two spare bytes and a CRC-8 over the first five. A block whose check value does not match
; is replaced by the defaults (and reported on the serial line).
        INCLUDE QX.INC
        INCLUDE "ports.inc"
        INCLUDE "thermo.inc"
        EXTERN  crc8_block, tx_text, tx_hex, tx_char, popcount
        GLOBAL  settings_load, settings_save

EE_BASE         EQU     0x10            ; EEPROM address of the block

settings_load:
        CALL    ee_read_block
        MOVIA   settings
        MOVAR   FSR0
        MOVIA   SETTINGS_LEN - 1
        CALL    crc8_block
        MOVR    crc,0
        JCMPAR  settings+SETTINGS_LEN-1 ; skip when the check value matches
        GOTO    settings_bad
        CALL    settings_check_ranges
        JBTS0   STATUS,Z
        GOTO    settings_bad
        MOVR    settings,0
        MOVAR   setpoint
        MOVR    settings+1,0
        MOVAR   hysteresis
        MOVR    settings+2,0
        MOVAR   mode
        RETURN
settings_bad:
        MOVIA   'E'
        CALL    tx_char
        MOVR    crc,0
        CALL    tx_hex
        MOVIA   SET_DEFAULT
        MOVAR   setpoint
        MOVIA   HYST_DEFAULT
        MOVAR   hysteresis
        CLRR    mode
        CALL    settings_save
        RETURN

; settings_check_ranges: Z clear when the stored values are usable
settings_check_ranges:
        MOVIA   SET_MIN - 1
        JLAR    settings                ; skip when SET_MIN - 1 < set point
        GOTO    scr_bad
        MOVIA   SET_MAX + 1
        JGAR    settings                ; skip when SET_MAX + 1 > set point
        GOTO    scr_bad
        MOVR    settings+1,0            ; hysteresis 1..9
        JBTS0   STATUS,Z
        GOTO    scr_bad
        MOVIA   10
        JGAR    settings+1
        GOTO    scr_bad
        MOVIA   MODE_COUNT
        JGAR    settings+2
        GOTO    scr_bad
        MOVR    settings+3,0            ; the spare bytes hold zero
        ORAR    settings+4,0
        CALL    popcount                ; Z set when both are zero
        JBTS1   STATUS,Z
        GOTO    scr_bad
        BCLR    STATUS,Z                ; usable
        RETURN
scr_bad:
        BSET    STATUS,Z
        RETURN

settings_save:
        MOVR    setpoint,0
        MOVAR   settings
        MOVR    hysteresis,0
        MOVAR   settings+1
        MOVR    mode,0
        MOVAR   settings+2
        CLRR    settings+3
        CLRR    settings+4
        MOVIA   settings
        MOVAR   FSR0
        MOVIA   SETTINGS_LEN - 1
        CALL    crc8_block
        MOVR    crc,0
        MOVAR   settings+SETTINGS_LEN-1
        CALL    ee_write_block
        RETURN

; ee_read_block: EEPROM EE_BASE.. -> settings
ee_read_block:
        MOVIA   settings
        MOVAR   FSR0
        MOVIA   EE_BASE
        MOVAR   EEADR
        MOVIA   SETTINGS_LEN
        MOVAR   work2
erb_next:
        BSET    EECON,EERD
        MOVR    EEDATA,0
        MOVAR   INDF
        INCR    FSR0,1
        INCR    EEADR,1
        DJZR    work2,1
        GOTO    erb_next
        RETURN

; ee_write_block: settings -> EEPROM EE_BASE.., waiting for each write
ee_write_block:
        MOVIA   settings
        MOVAR   FSR0
        MOVIA   EE_BASE
        MOVAR   EEADR
        MOVIA   SETTINGS_LEN
        MOVAR   work2
ewb_next:
        MOVR    INDF,0
        MOVAR   EEDATA
        BCLR    STATUS,GIE
        BSET    EECON,EEWREN
        BSET    EECON,EEWR
        BSET    STATUS,GIE
ewb_wait:
        CLRWDT
        JBTS0   EECON,EEWR
        GOTO    ewb_wait
        BCLR    EECON,EEWREN
        INCR    FSR0,1
        INCR    EEADR,1
        DJZR    work2,1
        GOTO    ewb_next
        RETURN
        END
