; Generic pointer access of compiled C code. On entry A holds the pointer's tag (bit 7 set:
; program memory, read through RDT; clear: data memory, through FSR0/INDF), STK00 its high
; byte and STK01 its low byte. __gptrgetN returns N bytes, the most significant in A and the
; others in STK00, STK01, ... (least significant last); __gptrputN stores the N bytes held in
; STK02, STK03, ... (most significant first). Program memory is never written.
        INCLUDE QX.INC
        GLOBAL  __gptrget1, __gptrget2, __gptrget3, __gptrget4
        GLOBAL  __gptrput1, __gptrput2, __gptrput3, __gptrput4
        EXTERN  STK00, STK01, STK02, STK03, STK04, STK05

        UDATA
gptr_tag RES    1

        CODE
; A = tag: the address into FSR1:FSR0.
gptr_setup:
        MOVAR   gptr_tag
        MOVR    STK01, 0
        MOVAR   FSR0
        MOVR    STK00, 0
        MOVAR   FSR1
        RETURN

; A = the byte at the address; the address steps to the next byte.
gptr_read:
        JBTS0   gptr_tag, 7
        GOTO    gptr_read_code
        MOVR    INDF, 0
        INCR    FSR0, 1
        RETURN
gptr_read_code:
        RDT
        INCR    FSR0, 1
        JBTS0   STATUS, Z
        INCR    FSR1, 1
        RETURN

; The byte in A stored at the address (data memory only); the address steps on.
gptr_write:
        JBTS0   gptr_tag, 7
        RETURN
        MOVAR   INDF
        INCR    FSR0, 1
        RETURN

__gptrget1:
        CALL    gptr_setup
        GOTO    gptr_read
__gptrget2:
        CALL    gptr_setup
        CALL    gptr_read
        MOVAR   STK00
        GOTO    gptr_read
__gptrget3:
        CALL    gptr_setup
        CALL    gptr_read
        MOVAR   STK01
        CALL    gptr_read
        MOVAR   STK00
        GOTO    gptr_read
__gptrget4:
        CALL    gptr_setup
        CALL    gptr_read
        MOVAR   STK02
        CALL    gptr_read
        MOVAR   STK01
        CALL    gptr_read
        MOVAR   STK00
        GOTO    gptr_read

__gptrput1:
        CALL    gptr_setup
        MOVR    STK02, 0
        GOTO    gptr_write
__gptrput2:
        CALL    gptr_setup
        MOVR    STK03, 0
        CALL    gptr_write
        MOVR    STK02, 0
        GOTO    gptr_write
__gptrput3:
        CALL    gptr_setup
        MOVR    STK04, 0
        CALL    gptr_write
        MOVR    STK03, 0
        CALL    gptr_write
        MOVR    STK02, 0
        GOTO    gptr_write
__gptrput4:
        CALL    gptr_setup
        MOVR    STK05, 0
        CALL    gptr_write
        MOVR    STK04, 0
        CALL    gptr_write
        MOVR    STK03, 0
        CALL    gptr_write
        MOVR    STK02, 0
        GOTO    gptr_write
        END
