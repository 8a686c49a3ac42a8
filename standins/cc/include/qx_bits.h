/* Bit views of the core registers, shared by xc.h and the register definitions. */
#ifndef QX_BITS_H
#define QX_BITS_H

typedef struct {
    unsigned RBIF : 1;
    unsigned INTF : 1;
    unsigned T0IF : 1;
    unsigned RBIE : 1;
    unsigned INTE : 1;
    unsigned T0IE : 1;
    unsigned PEIE : 1;
    unsigned GIE : 1;
} __INTCONbits_t;

typedef struct {
    unsigned C : 1;
    unsigned DC : 1;
    unsigned Z : 1;
    unsigned PD : 1;
    unsigned TO : 1;
    unsigned RP0 : 1;
    unsigned RP1 : 1;
    unsigned IRP : 1;
} __STATUSbits_t;

#endif
