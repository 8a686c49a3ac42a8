/* The timer interrupt: counts overflows of timer 0. */
#include "timer.h"

volatile uint16_t ticks;

void timer_start(void) {
    ticks = 0;
#if defined(_PIC18)
    T0CON = 0xC8; /* running, 8 bits, instruction clock, no prescaler */
#else
    OPTION_REG = 0x08; /* instruction clock, no prescaler */
#endif
    INTCONbits.T0IF = 0;
    INTCONbits.T0IE = 1;
    INTCONbits.GIE = 1;
}

ISR(timer_isr) {
    if (INTCONbits.T0IF) {
        INTCONbits.T0IF = 0;
        ticks++;
    }
}
