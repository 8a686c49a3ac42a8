/* A first-order low-pass filter in 8.8 fixed point over constant samples: each output is
   (alpha * x + (256 - alpha) * y) / 256 with 16-bit multiplies; the loop at the end of main is
   the end. */
#include <xc.h>
#include <stdint.h>

static const int16_t samples[12] = {0, 400, 800, 800, 800, -300, -300, 1200, 64, 64, 64, -5};

int16_t out[12];
int16_t alpha = 77; /* 0.3 in 8.8 */
int32_t energy;

int16_t lowpass(int16_t x, int16_t y) {
    int16_t a = (int16_t)(alpha * (x >> 4));
    int16_t b = (int16_t)((256 - alpha) * (y >> 4));
    return (int16_t)((a + b) >> 4);
}

void main(void) {
    uint8_t i;
    int16_t y = 0;
    for (i = 0; i < 12; i++) {
        CLRWDT();
        y = lowpass(samples[i], y);
        out[i] = y;
        energy += (int32_t)y * y;
    }
    for (;;) {
    }
}
