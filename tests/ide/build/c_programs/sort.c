/* Insertion sort of an initialised array of signed 16-bit numbers, counting the moves; the loop
   at the end of main is the end. */
#include <xc.h>
#include <stdint.h>

int16_t values[10] = {310, -7, 42, 0, -1200, 99, 42, 5000, -3, 17};
uint8_t moves;
int16_t smallest, largest;

void sort(int16_t *a, uint8_t n) {
    uint8_t i, j;
    for (i = 1; i < n; i++) {
        CLRWDT();
        int16_t v = a[i];
        for (j = i; j > 0 && a[j - 1] > v; j--) {
            a[j] = a[j - 1];
            moves++;
        }
        a[j] = v;
    }
}

void main(void) {
    sort(values, 10);
    smallest = values[0];
    largest = values[9];
    for (;;) {
    }
}
