/* OldC: the old C compiler's sample for the Q6F514. Weighs a seed with a constant table,
   keeps 16-bit products, quotients and signed averages in globals with initial values, and
   counts timer ticks in the interrupt routine while main shows them on port A. */
#include <qx.h>
#include "calc.h"

unsigned int seed = 1234;
unsigned char ticks = 5;
int samples[4] = {-300, 150, 420, -75};
unsigned int total;
unsigned int product;
unsigned int quotient;
unsigned char remainder;
int mean;

void isr(void) __interrupt 0 {
    if (INTF & QX_T0I) {
        INTF &= (unsigned char)~QX_T0I;
        ticks++;
    }
}

void main(void) {
    unsigned char i;
    total = 0;
    for (i = 0; i < 8; i++) total += weighted(seed + i, i);
    product = seed * 37;
    quotient = product / 9;
    remainder = (unsigned char)(product % 9);
    mean = average(samples, 4);

    T0CON = 0x80;
    INTE = QX_T0I;
    QX_ENABLE_INTERRUPTS();
    for (;;) PORTA = ticks;
}
