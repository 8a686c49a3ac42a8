/* OldC: the arithmetic shared by main.c and calc.c. */
#ifndef CALC_H
#define CALC_H

extern const unsigned char weights[8];

unsigned int weighted(unsigned int value, unsigned char index);
int average(const int *values, unsigned char count);

#endif
