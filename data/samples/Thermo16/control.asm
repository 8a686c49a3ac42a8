; control.asm - heater control: on/off with hysteresis, proportional duty near the set point,
; and the over-temperature alarm
        INCLUDE QX.INC
        INCLUDE "ports.inc"
        INCLUDE "thermo.inc"
        EXTERN  mul8
        GLOBAL  control_init, control_update
        INCLUDE "mathlib.inc"

BAND            EQU     8               ; degrees below the set point with a reduced duty
GAIN            EQU     32              ; duty per degree inside the band

control_init:
        CLRR    duty
        CLRR    PWMDUTY
        BSET    PWMCON,7
        BCLR    PORTA,HEATER
        BCLR    PORTA,ALARM
        BCLR    flags,F_HEAT
        BCLR    flags,F_ALARM
        RETURN

; control_update: temp and setpoint -> heater, duty and alarm
control_update:
        JBTS0   flags,F_SENSOR
        GOTO    heater_off_alarm        ; no trust in a broken sensor
        CALL    check_alarm
        JBTS0   flags,F_ALARM
        GOTO    heater_off
        MOVR    temp,0
        JLAR    setpoint                ; skip when temp < set point
        GOTO    heater_off              ; at or above the set point
        ; below the set point: switch on when at least the hysteresis below
        MOVR    temp,0
        SUBRA   setpoint,0              ; A = set point - temp (> 0)
        MOVAR   work1
        JBTS0   flags,F_HEAT
        GOTO    heater_on               ; already heating: keep on until the set point
        MOVR    hysteresis,0
        JGAR    work1                   ; skip when hysteresis > difference
        GOTO    heater_on
        RETURN                          ; inside the hysteresis: leave it off

heater_on:
        BSET    flags,F_HEAT
        BSET    PORTA,HEATER
        ; duty = 255 outside the band, else difference * GAIN (at most 255)
        MOVIA   BAND
        JGAR    work1                   ; skip when BAND > difference
        GOTO    full_duty
        MOVR    work1,0
        MOVAR   mul_a
        MOVIA   GAIN
        MOVAR   mul_b
        CALL    mul8
        MOVR    mul_hi,0
        JBTS1   STATUS,Z
        GOTO    full_duty
        MOVR    mul_lo,0
        GOTO    set_duty
full_duty:
        MOVIA   0xFF
set_duty:
        MOVAR   duty
        MOVAR   PWMDUTY
        RETURN

heater_off_alarm:
        BSET    flags,F_ALARM
        BSET    PORTA,ALARM
heater_off:
        BCLR    flags,F_HEAT
        BCLR    PORTA,HEATER
        CLRR    duty
        CLRR    PWMDUTY
        RETURN

; check_alarm: F_ALARM while temp > set point + ALARM_MARGIN
check_alarm:
        MOVR    setpoint,0
        ADDIA   ALARM_MARGIN
        JGAR    temp                    ; skip when limit > temp
        GOTO    alarm_on
        BCLR    flags,F_ALARM
        BCLR    PORTA,ALARM
        RETURN
alarm_on:
        BSET    flags,F_ALARM
        BSET    PORTA,ALARM
        RETURN
        END
