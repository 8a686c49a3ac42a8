/* CTimer: scales four entries of a constant table, sums them into a checksum that starts from an initial
   value (progress: entries summed, the last one, level steps), divides it, steps a level every 100 ticks. */
#include "timer.h"

static const uint8_t curve[16] = {0, 3, 7, 12, 18, 25, 33, 42, 52, 63, 75, 88, 102, 117, 133, 150};

uint16_t checksum = 0x1234;
uint8_t level = 3;
uint16_t scaled[4];
uint16_t quotient;
uint8_t remainder10;
struct progress progress;
static uint16_t scale(uint8_t value, uint8_t factor) {
    return (uint16_t)value * factor;
}

void main(void) {
    uint8_t i;
    for (i = 0; i < 4; i++) {
        scaled[i] = scale(curve[i * 4 + level], 25);
        checksum += scaled[i];
        progress.entries++;
        progress.last = scaled[i];
    }
    quotient = checksum / 10;
    remainder10 = checksum % 10;
    timer_start();
    for (;;) {
        CLRWDT();
        if (ticks >= 100) {
            ticks = 0;
            level = (level + 1) & 15;
            progress.steps++;
        }
    }
}
