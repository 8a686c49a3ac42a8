/* CTimer: a timer tick counted by the interrupt routine, shared by main.c and timer.c. */
#ifndef TIMER_H
#define TIMER_H

#include <xc.h>
#include <stdint.h>

#if defined(__SDCC)
#define ISR(name) void name(void) __interrupt(QX_ISR_VECTOR)
#else
#define ISR(name) void interrupt name(void)
#endif

extern volatile uint16_t ticks;

/* What main has done: the table entries summed, the last one, the level's steps. */
struct progress {
    uint8_t entries;
    uint16_t last;
    uint8_t steps;
};

void timer_start(void);
ISR(timer_isr);

#endif
