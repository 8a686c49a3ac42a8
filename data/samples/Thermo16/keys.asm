; keys.asm - key scanning with debouncing and auto-repeat, once per timer tick
        INCLUDE QX.INC
        INCLUDE "ports.inc"
        INCLUDE "thermo.inc"
        GLOBAL  keys_scan

KEY_MASK        EQU     (1 << KEY_UP) | (1 << KEY_DOWN) | (1 << KEY_MODE)

; keys_scan: updates key_state; sets key_event bits for new presses and repeats of UP/DOWN
keys_scan:
        COMR    PORTC,0                 ; keys are active low
        ANDIA   KEY_MASK
        MOVAR   work0                   ; raw pressed keys
        JCMPAR  key_last                ; skip when unchanged since the last tick
        GOTO    keys_changed
        MOVR    key_count,0
        JCMPAI  DEBOUNCE
        GOTO    keys_counting
        GOTO    keys_stable
keys_changed:
        MOVR    work0,0
        MOVAR   key_last
        CLRR    key_count
        RETURN
keys_counting:
        INCR    key_count,1
        MOVR    key_count,0
        JCMPAI  DEBOUNCE
        RETURN
        ; stable for DEBOUNCE ticks: new presses become events
        MOVR    key_state,0
        XORIA   0xFF
        ANDAR   work0,0                 ; A = pressed now and not before
        ORAR    key_event,1
        MOVR    work0,0
        MOVAR   key_state
        MOVIA   REPEAT_DELAY
        MOVAR   key_repeat
        RETURN
keys_stable:
        ; held: UP and DOWN repeat, MODE does not
        MOVR    key_state,0
        ANDIA   (1 << KEY_UP) | (1 << KEY_DOWN)
        JBTS0   STATUS,Z
        RETURN
        DJZR    key_repeat,1
        RETURN
        MOVIA   REPEAT_RATE
        MOVAR   key_repeat
        MOVR    key_state,0
        ANDIA   (1 << KEY_UP) | (1 << KEY_DOWN)
        ORAR    key_event,1
        RETURN
        END
