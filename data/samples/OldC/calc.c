/* OldC: 16-bit arithmetic through the run-time library (multiply, divide, modulo) and reads
   of a constant table in program memory. */
#include "calc.h"

const unsigned char weights[8] = {3, 5, 7, 11, 13, 17, 19, 23};

unsigned int weighted(unsigned int value, unsigned char index) {
    return value / 16 * weights[index & 7] + value % 16;
}

int average(const int *values, unsigned char count) {
    int sum = 0;
    unsigned char i;
    for (i = 0; i < count; i++) sum += values[i];
    return sum / count;
}
