; Multiplication, division and remainder for compiled C code: one 32-bit engine (shift and
; add, shift and subtract) behind the entry points the compiler calls. Arguments: the first
; operand's most significant byte in A, its others in STK00.. (most significant first), the
; second operand's bytes after them; results the same way (A the most significant byte).
; 8- and 16-bit operands are widened; the quotient rounds toward zero and the remainder has
; the dividend's sign. The work registers are shared: not for use from the interrupt routine
; while the main program is inside one of these routines.
        INCLUDE QX.INC
        GLOBAL  __muluchar, __mulschar, __mulint, __mullong
        GLOBAL  __divuchar, __moduchar, __divschar, __modschar
        GLOBAL  __divuint, __moduint, __divsint, __modsint
        GLOBAL  __divulong, __modulong, __divslong, __modslong
        EXTERN  STK00, STK01, STK02, STK03, STK04, STK05, STK06

        UDATA
ar_a0  RES     1
ar_a1  RES     1
ar_a2  RES     1
ar_a3  RES     1
ar_b0  RES     1
ar_b1  RES     1
ar_b2  RES     1
ar_b3  RES     1
ar_r0  RES     1
ar_r1  RES     1
ar_r2  RES     1
ar_r3  RES     1
ar_t0  RES     1
ar_t1  RES     1
ar_t2  RES     1
ar_t3  RES     1
ar_cnt  RES     1
ar_x    RES     1
ar_sign RES     1

        CODE
__muluchar:
        CALL    ld_x8
        CALL    ld_y8
        CALL    umul32
        GOTO    ret_r16
__mulschar:
        CALL    ld_x8
        CALL    sx_a8
        CALL    ld_y8
        CALL    sx_b8
        CALL    umul32
        GOTO    ret_r16
__mulint:
        CALL    ld_x16
        CALL    ld_y16
        CALL    umul32
        GOTO    ret_r16
__mullong:
        CALL    ld_x32
        CALL    ld_y32
        CALL    umul32
        GOTO    ret_r32
__divuchar:
        CALL    ld_x8
        CALL    ld_y8
        CALL    udiv32
        GOTO    ret_a16
__moduchar:
        CALL    ld_x8
        CALL    ld_y8
        CALL    udiv32
        GOTO    ret_r16
__divschar:
        CALL    ld_x8
        CALL    sx_a8
        CALL    ld_y8
        CALL    sx_b8
        CALL    sdiv32
        GOTO    ret_a16
__modschar:
        CALL    ld_x8
        CALL    sx_a8
        CALL    ld_y8
        CALL    sx_b8
        CALL    sdiv32
        GOTO    ret_r16
__divuint:
        CALL    ld_x16
        CALL    ld_y16
        CALL    udiv32
        GOTO    ret_a16
__moduint:
        CALL    ld_x16
        CALL    ld_y16
        CALL    udiv32
        GOTO    ret_r16
__divsint:
        CALL    ld_x16
        CALL    sx_a16
        CALL    ld_y16
        CALL    sx_b16
        CALL    sdiv32
        GOTO    ret_a16
__modsint:
        CALL    ld_x16
        CALL    sx_a16
        CALL    ld_y16
        CALL    sx_b16
        CALL    sdiv32
        GOTO    ret_r16
__divulong:
        CALL    ld_x32
        CALL    ld_y32
        CALL    udiv32
        GOTO    ret_a32
__modulong:
        CALL    ld_x32
        CALL    ld_y32
        CALL    udiv32
        GOTO    ret_r32
__divslong:
        CALL    ld_x32
        CALL    ld_y32
        CALL    sdiv32
        GOTO    ret_a32
__modslong:
        CALL    ld_x32
        CALL    ld_y32
        CALL    sdiv32
        GOTO    ret_r32

; Operands: x (A, STK00, ...) into ar_a, y into ar_b, zero-extended.
ld_x8:
        MOVAR   ar_a0
        CLRR    ar_a1
        CLRR    ar_a2
        CLRR    ar_a3
        RETURN
ld_y8:
        MOVR    STK00, 0
        MOVAR   ar_b0
        CLRR    ar_b1
        CLRR    ar_b2
        CLRR    ar_b3
        RETURN
ld_x16:
        MOVAR   ar_a1
        MOVR    STK00, 0
        MOVAR   ar_a0
        CLRR    ar_a2
        CLRR    ar_a3
        RETURN
ld_y16:
        MOVR    STK01, 0
        MOVAR   ar_b1
        MOVR    STK02, 0
        MOVAR   ar_b0
        CLRR    ar_b2
        CLRR    ar_b3
        RETURN
ld_x32:
        MOVAR   ar_a3
        MOVR    STK00, 0
        MOVAR   ar_a2
        MOVR    STK01, 0
        MOVAR   ar_a1
        MOVR    STK02, 0
        MOVAR   ar_a0
        RETURN
ld_y32:
        MOVR    STK03, 0
        MOVAR   ar_b3
        MOVR    STK04, 0
        MOVAR   ar_b2
        MOVR    STK05, 0
        MOVAR   ar_b1
        MOVR    STK06, 0
        MOVAR   ar_b0
        RETURN

; Sign extension of a widened signed operand.
sx_a8:
        JBTS1   ar_a0, 7
        RETURN
        MOVIA   0xFF
        MOVAR   ar_a1
        MOVAR   ar_a2
        MOVAR   ar_a3
        RETURN
sx_b8:
        JBTS1   ar_b0, 7
        RETURN
        MOVIA   0xFF
        MOVAR   ar_b1
        MOVAR   ar_b2
        MOVAR   ar_b3
        RETURN
sx_a16:
        JBTS1   ar_a1, 7
        RETURN
        MOVIA   0xFF
        MOVAR   ar_a2
        MOVAR   ar_a3
        RETURN
sx_b16:
        JBTS1   ar_b1, 7
        RETURN
        MOVIA   0xFF
        MOVAR   ar_b2
        MOVAR   ar_b3
        RETURN

; Results: 16 bits in A (high) and STK00 (low); 32 bits in A, STK00, STK01, STK02.
ret_a16:
        MOVR    ar_a0, 0
        MOVAR   STK00
        MOVR    ar_a1, 0
        RETURN
ret_r16:
        MOVR    ar_r0, 0
        MOVAR   STK00
        MOVR    ar_r1, 0
        RETURN
ret_a32:
        MOVR    ar_a0, 0
        MOVAR   STK02
        MOVR    ar_a1, 0
        MOVAR   STK01
        MOVR    ar_a2, 0
        MOVAR   STK00
        MOVR    ar_a3, 0
        RETURN
ret_r32:
        MOVR    ar_r0, 0
        MOVAR   STK02
        MOVR    ar_r1, 0
        MOVAR   STK01
        MOVR    ar_r2, 0
        MOVAR   STK00
        MOVR    ar_r3, 0
        RETURN

; Two's complement of a 32-bit register group.
neg_a:
        COMR    ar_a0, 1
        COMR    ar_a1, 1
        COMR    ar_a2, 1
        COMR    ar_a3, 1
        INCR    ar_a0, 1
        JBTS0   STATUS, Z
        INCR    ar_a1, 1
        JBTS0   STATUS, Z
        INCR    ar_a2, 1
        JBTS0   STATUS, Z
        INCR    ar_a3, 1
        RETURN
neg_b:
        COMR    ar_b0, 1
        COMR    ar_b1, 1
        COMR    ar_b2, 1
        COMR    ar_b3, 1
        INCR    ar_b0, 1
        JBTS0   STATUS, Z
        INCR    ar_b1, 1
        JBTS0   STATUS, Z
        INCR    ar_b2, 1
        JBTS0   STATUS, Z
        INCR    ar_b3, 1
        RETURN
neg_r:
        COMR    ar_r0, 1
        COMR    ar_r1, 1
        COMR    ar_r2, 1
        COMR    ar_r3, 1
        INCR    ar_r0, 1
        JBTS0   STATUS, Z
        INCR    ar_r1, 1
        JBTS0   STATUS, Z
        INCR    ar_r2, 1
        JBTS0   STATUS, Z
        INCR    ar_r3, 1
        RETURN

; ar_r = ar_a * ar_b (low 32 bits); ar_a and ar_b are used up.
umul32:
        CLRR    ar_r0
        CLRR    ar_r1
        CLRR    ar_r2
        CLRR    ar_r3
        MOVIA   32
        MOVAR   ar_cnt
um_loop:
        JBTS0   ar_a0, 0
        CALL    add_br
        BCLR    STATUS, C
        RLR     ar_b0, 1
        RLR     ar_b1, 1
        RLR     ar_b2, 1
        RLR     ar_b3, 1
        BCLR    STATUS, C
        RRR     ar_a3, 1
        RRR     ar_a2, 1
        RRR     ar_a1, 1
        RRR     ar_a0, 1
        DJZR    ar_cnt, 1
        GOTO    um_loop
        RETURN
add_br:
        MOVR    ar_b0, 0
        ADDAR   ar_r0, 1
        MOVR    ar_b1, 0
        JBTS0   STATUS, C
        JZR     ar_b1, 0
        ADDAR   ar_r1, 1
        MOVR    ar_b2, 0
        JBTS0   STATUS, C
        JZR     ar_b2, 0
        ADDAR   ar_r2, 1
        MOVR    ar_b3, 0
        JBTS0   STATUS, C
        JZR     ar_b3, 0
        ADDAR   ar_r3, 1
        RETURN

; ar_a = ar_a / ar_b, ar_r = ar_a % ar_b (unsigned).
udiv32:
        CLRR    ar_r0
        CLRR    ar_r1
        CLRR    ar_r2
        CLRR    ar_r3
        MOVIA   32
        MOVAR   ar_cnt
ud_loop:
        BCLR    STATUS, C
        RLR     ar_a0, 1
        RLR     ar_a1, 1
        RLR     ar_a2, 1
        RLR     ar_a3, 1
        RLR     ar_r0, 1
        RLR     ar_r1, 1
        RLR     ar_r2, 1
        RLR     ar_r3, 1
        CLRR    ar_x
        RLR     ar_x, 1
        ; ar_t = ar_r - ar_b; taken when there is no borrow or ar_r had a 33rd bit
        MOVR    ar_r0, 0
        MOVAR   ar_t0
        MOVR    ar_r1, 0
        MOVAR   ar_t1
        MOVR    ar_r2, 0
        MOVAR   ar_t2
        MOVR    ar_r3, 0
        MOVAR   ar_t3
        MOVR    ar_b0, 0
        SUBRA   ar_t0, 1
        MOVR    ar_b1, 0
        JBTS1   STATUS, C
        JZR     ar_b1, 0
        SUBRA   ar_t1, 1
        MOVR    ar_b2, 0
        JBTS1   STATUS, C
        JZR     ar_b2, 0
        SUBRA   ar_t2, 1
        MOVR    ar_b3, 0
        JBTS1   STATUS, C
        JZR     ar_b3, 0
        SUBRA   ar_t3, 1
        JBTS0   ar_x, 0
        GOTO    ud_take
        JBTS1   STATUS, C
        GOTO    ud_next
ud_take:
        MOVR    ar_t0, 0
        MOVAR   ar_r0
        MOVR    ar_t1, 0
        MOVAR   ar_r1
        MOVR    ar_t2, 0
        MOVAR   ar_r2
        MOVR    ar_t3, 0
        MOVAR   ar_r3
        BSET    ar_a0, 0
ud_next:
        DJZR    ar_cnt, 1
        GOTO    ud_loop
        RETURN

; Signed: the unsigned division of the magnitudes, the quotient negated when the signs differ,
; the remainder when the dividend is negative.
sdiv32:
        CLRR    ar_sign
        JBTS0   ar_a3, 7
        BSET    ar_sign, 0
        JBTS0   ar_sign, 0
        CALL    neg_a
        JBTS0   ar_b3, 7
        BSET    ar_sign, 1
        JBTS0   ar_sign, 1
        CALL    neg_b
        ; (-2^31 negated is itself: as unsigned its magnitude is right)
        CALL    udiv32
        JBTS0   ar_sign, 0
        CALL    neg_a
        JBTS0   ar_sign, 1
        CALL    neg_a
        JBTS0   ar_sign, 0
        CALL    neg_r
        RETURN
        END
