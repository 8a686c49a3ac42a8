; main.asm - Thermo16: a thermostat for the QX2E16
;
; An NTC sensor on the ADC is sampled 200 times a second by the timer interrupt, filtered with
; an 8-sample moving average and converted to degrees through a table. The heater output
; follows the set point with hysteresis and a proportional PWM duty near the set point; an
; alarm fires when the temperature runs away. Three keys change the set point, the
; hysteresis and the display mode; the settings are kept with a CRC-8 check value. Every
; second a status line goes out on the serial pin.
        INCLUDE QX.INC
        INCLUDE "ports.inc"
        INCLUDE "thermo.inc"
        EXTERN  isr, adc_init, adc_start, filter_add, filter_reset
        EXTERN  adc_to_temp, control_update, control_init
        EXTERN  keys_scan, display_init, display_show
        EXTERN  serial_init, serial_status
        EXTERN  settings_load, settings_save
        GLOBAL  main

        ORG     0x0000
        GOTO    main
        ORG     0x0008
        GOTO    isr

        CODE
main:
        CLRWDT
        CALL    clear_ram
        CALL    ports_init
        CALL    settings_load           ; set point, hysteresis and mode, or the defaults
        CALL    filter_reset
        CALL    adc_init
        CALL    display_init
        CALL    serial_init
        CALL    control_init
        CALL    timer_init
        BSET    STATUS,GIE

main_loop:
        CLRWDT
        JBTS1   flags,F_TICK
        GOTO    main_loop
        BCLR    flags,F_TICK
        CALL    on_tick
        JBTS0   flags,F_SECOND
        CALL    on_second
        GOTO    main_loop

; on_tick: the work of every timer tick
on_tick:
        JBTS0   flags,F_SAMPLE
        CALL    on_sample
        CALL    keys_scan
        MOVR    key_event,0
        JBTS1   STATUS,Z
        CALL    on_keys
        CALL    display_show
        CALL    adc_start
        RETURN

; on_sample: filter the new sample and recompute the temperature and the heater
on_sample:
        BCLR    flags,F_SAMPLE
        MOVR    sample,0
        CALL    filter_add              ; A = filtered value
        MOVAR   raw_avg
        CALL    adc_to_temp             ; A = C + 40, F_SENSOR on a bad sensor
        MOVAR   temp
        CALL    control_update
        RETURN

; on_second: the once-a-second work
on_second:
        BCLR    flags,F_SECOND
        INCR    seconds_lo,1
        JBTS0   STATUS,Z
        INCR    seconds_hi,1
        CALL    serial_status
        JBTS0   flags,F_DIRTY
        CALL    save_when_idle
        RETURN

; save_when_idle: settings are written once no key has been pressed for a second
save_when_idle:
        MOVR    key_state,0
        JBTS1   STATUS,Z
        RETURN
        CALL    settings_save
        BCLR    flags,F_DIRTY
        RETURN

; on_keys: UP and DOWN change the value the display shows, MODE steps the display mode
on_keys:
        JBTS0   key_event,KEY_MODE
        CALL    next_mode
        JBTS0   key_event,KEY_UP
        CALL    value_up
        JBTS0   key_event,KEY_DOWN
        CALL    value_down
        CLRR    key_event
        RETURN

next_mode:
        INCR    mode,1
        MOVR    mode,0
        JNCMPAI MODE_COUNT
        CLRR    mode
        BSET    flags,F_DIRTY
        RETURN

value_up:
        MOVR    mode,0
        JNCMPAI MODE_SET
        GOTO    setpoint_up
        JNCMPAI MODE_HYST
        GOTO    hyst_up
        RETURN
setpoint_up:
        MOVR    setpoint,0
        JNCMPAI SET_MAX
        RETURN
        INCR    setpoint,1
        BSET    flags,F_DIRTY
        RETURN
hyst_up:
        MOVR    hysteresis,0
        JNCMPAI 9
        RETURN
        INCR    hysteresis,1
        BSET    flags,F_DIRTY
        RETURN

value_down:
        MOVR    mode,0
        JNCMPAI MODE_SET
        GOTO    setpoint_down
        JNCMPAI MODE_HYST
        GOTO    hyst_down
        RETURN
setpoint_down:
        MOVR    setpoint,0
        JNCMPAI SET_MIN
        RETURN
        DECR    setpoint,1
        BSET    flags,F_DIRTY
        RETURN
hyst_down:
        MOVR    hysteresis,0
        JNCMPAI 1
        RETURN
        DECR    hysteresis,1
        BSET    flags,F_DIRTY
        RETURN

; clear_ram: zero the working registers 0x20-0x6F through FSR0
clear_ram:
        MOVIA   0x20
        MOVAR   FSR0
clear_next:
        CLRR    INDF
        INCR    FSR0,1
        MOVR    FSR0,0
        JCMPAI  0x70
        GOTO    clear_next
        RETURN

; ports_init: outputs low, digit drivers and heater as outputs, keys as inputs
ports_init:
        CLRR    PORTA
        CLRR    PORTB
        MOVIA   0x80
        MOVAR   TRISA                   ; bit 7 unused input
        CLRR    TRISB
        MOVIA   0xFF
        MOVAR   TRISC
        BSET    PORTA,TXPIN             ; serial line idles high
        RETURN

; timer_init: tick interrupt at 200 Hz
timer_init:
        CLRR    TMR0
        MOVIA   0x85                    ; enable, prescaler 1:32
        MOVAR   T0CON
        CLRR    INTF
        BSET    INTE,T0IE
        BSET    INTE,ADIE
        RETURN
        END
