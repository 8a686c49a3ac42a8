/* A first-order low-pass filter in 8.8 fixed point over initialised samples: each output is
   (alpha * x + (256 - alpha) * y) / 256 with 16-bit multiplies, and the sum of the outputs in 32
   bits; the loop at the end of main is the end. */
#include <xc.h>
#include <stdint.h>

uint16_t samples[8] = {0, 400, 800, 800, 300, 1200, 64, 5};

uint16_t out[8];
uint16_t alpha = 77; /* 0.3 in 8.8 */
uint32_t sum;

void main(void) {
    uint8_t i;
    uint16_t y = 0;
    uint16_t *x = samples;
    for (i = 0; i < 8; i++, x++) {
        uint16_t a, b;
        CLRWDT();
        a = alpha * (*x >> 4);
        b = (256 - alpha) * (y >> 4);
        y = (a + b) >> 4;
        out[i] = y;
        sum += y;
    }
    for (;;) {
    }
}
