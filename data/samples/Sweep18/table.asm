; The step table and its reader: 16-bit steps, one program word each (low byte first).
        INCLUDE "qx8p18.inc"
        INCLUDE "sweep.inc"
        GLOBAL  load_step

        CODE
; step_hi:step_lo = entry `index` of the table; index moves on and wraps after STEP_COUNT.
load_step:
        RLNCR   index, W        ; W = 2 x index: byte offset of the entry
        ADDIA   low(steps)
        MOVAR   TBLPTRL
        CLRR    TBLPTRH
        MOVIA   high(steps)
        ADCAR   TBLPTRH, F      ; carry of the low byte
        CLRR    TBLPTRU
        RDT     *+
        MOVRR   TABLAT, step_lo
        RDT     *+
        MOVRR   TABLAT, step_hi
        INCR    index, F
        MOVIA   STEP_COUNT
        JERA    index           ; the last entry was read: start again
        RETURN
        CLRR    index
        RETURN

steps:  DW      0x0100, 0x0180, 0x0240, 0x0300, 0x0480, 0x0600, 0x0900, 0x0C00

        END
