; The family form of pic18_form.asm for qxasm on the PIC18-like core: the same program word for
; word once the PIC18 words are translated, at the same byte addresses. Mnemonics and register
; names in mixed case on purpose; the access bit is written, left out or named.
FSR2H   equ     0xFDA
FSR2L   equ     0xFD9
POSTINC2 equ    0xFDE
PRODL   equ     0xFF3
PRODH   equ     0xFF4
TABLAT  equ     0xFF5
TBLPTRL equ     0xFF6
TBLPTRH equ     0xFF7
TBLPTRU equ     0xFF8
STATUS  equ     0xFD8
C       equ     0

        org     0
        goto    main
        org     0x20
main    ldfsr   2, 0x300
        MOVIA   3
        movar   FSR2H, 0
        movia   0
        Movar   FSR2L
        ; 16-bit addition 0x12F0 + 0x0125
        movia   0xF0
        movar   0x20, ACCESS
        movia   0x12
        movar   0x21
        movia   0x25
        addar   0x20, 1, 0
        movia   0x01
        adcar   0x21, F
        movrr   0x20, POSTINC2
        movrr   0x21, POSTINC2
        ; 16-bit subtraction 0x1000 - 0x0001
        movia   0x00
        movar   0x25
        movia   0x10
        movar   0x26
        movia   1
        subra   0x25
        movia   0
        sbcra   0x26, 1
        movrr   0x25, POSTINC2
        movrr   0x26, POSTINC2
        ; multiply
        movia   0x1F
        mulia   0x13
        movrr   PRODL, POSTINC2
        movrr   PRODH, POSTINC2
        ; a counted loop with a backward branch
        movia   5
        movar   0x22
        clrr    0x23
loop    incr    0x23
        djzr    0x22, 1, 0
        rgoto   loop
        movrr   0x23, POSTINC2
        ; conditional branches forward
        movia   0x80
        addia   0x80
        rjbnz   skip1
        RJBC    got_c
skip1   movia   0xEE
got_c:  movar   POSTINC2
        rjbnc   done
        ; banked access
        bankbsr 2
        movia   0x5A
        movar   0x10, BANKED
        swapr   0x10, W, 1
        movar   POSTINC2
        bset    0x10, 7, 1
        0xb000  0x10, 0, 1
        bclr    0x10, 3, 1
        movrr   0x210, POSTINC2
        ; table read of a word
        movia   (table >> 16) & 0xFF
        movar   TBLPTRU
        movia   high table
        movar   TBLPTRH
        movia   low(table)
        movar   TBLPTRL
        rdt     *+
        movrr   TABLAT, POSTINC2
        Rdt     *+
        movrr   TABLAT, POSTINC2
        ; calls: fast return, relative call, literal return
        movia   0x44
        call    sub, 1
        movar   POSTINC2
        rcall   sub2
        movar   POSTINC2
        ; negate, compare and skip over a two-word instruction
        movia   7
        movar   0x24
        negr    0x24
        movrr   0x24, POSTINC2
        movia   9
        jgra    0x24
        movrr   0x24, 0x27
        movia   0x11
        jlra    0x24, 0
        movar   POSTINC2
        rlcr    0x24, 0
        movar   POSTINC2
        rrncr   0x24, A
        movar   POSTINC2
        jbts0   STATUS, C
        setr    POSTINC2
        oria    0x0F
        xoria   0x3C
        andia   0xF3
        movar   POSTINC2
        comr    0x24
        rrcr    0x24
        rlncr   0x24
        movrr   0x24, POSTINC2
        movrr   STATUS, POSTINC2
done    rgoto   $

sub     addia   1
        returns
sub2    retia   0x99

        org     0x1000
table   dw      0x1234
        end
