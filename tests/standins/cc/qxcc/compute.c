/* A compute-only program: the family build and SDCC + gputils on a PIC16F887 must leave the
   same values in these globals. */
const unsigned char primes[8] = {2, 3, 5, 7, 11, 13, 17, 19};
const unsigned int powers[4] = {1, 10, 100, 1000};
unsigned int seed = 4321;
int offset = -1234;
unsigned char step = 9;
unsigned int product;
unsigned int quotient;
unsigned int remainder16;
int sproduct;
int squotient;
int sremainder;
unsigned char tablesum;
unsigned char charquot;
signed char charmod;
unsigned long lproduct;
unsigned long lquotient;
unsigned int finished;

void main(void) {
    unsigned char i;
    product = seed * 13u;
    quotient = seed / step;
    remainder16 = seed % 97;
    sproduct = offset * 7;
    squotient = offset / 9;
    sremainder = offset % 9;
    for (i = 0; i < 8; i++) tablesum += primes[i];
    product += powers[step & 3];
    charquot = (unsigned char)(200 / step);
    charmod = (signed char)((signed char)-100 % (signed char)step);
    lproduct = (unsigned long)seed * 70000UL;
    lquotient = lproduct / 12345UL;
    finished = 0xA5A5;
    for (;;) {
    }
}
