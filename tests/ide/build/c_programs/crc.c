/* CRC-8 (polynomial 0x07, bit by bit) and CRC-16/CCITT (polynomial 0x1021, a nibble at a time
   through a constant table) over a constant message; the loop at the end of main is the end. */
#include <xc.h>
#include <stdint.h>

static const uint8_t message[] = "123456789 end to end";
static const uint16_t nibbles[16] = {0x0000, 0x1021, 0x2042, 0x3063, 0x4084, 0x50A5, 0x60C6, 0x70E7,
                                     0x8108, 0x9129, 0xA14A, 0xB16B, 0xC18C, 0xD1AD, 0xE1CE, 0xF1EF};

uint8_t crc8;
uint16_t crc16 = 0xFFFF;
uint8_t length;

uint8_t crc8_step(uint8_t crc, uint8_t data) {
    uint8_t bit;
    crc ^= data;
    for (bit = 0; bit < 8; bit++) crc = (crc & 0x80) ? (uint8_t)((crc << 1) ^ 0x07) : (uint8_t)(crc << 1);
    return crc;
}

uint16_t crc16_step(uint16_t crc, uint8_t data) {
    crc = (uint16_t)(crc << 4) ^ nibbles[(uint8_t)(crc >> 12) ^ (data >> 4)];
    crc = (uint16_t)(crc << 4) ^ nibbles[(uint8_t)(crc >> 12) ^ (data & 0x0F)];
    return crc;
}

void main(void) {
    uint8_t i;
    for (i = 0; message[i] != 0; i++) {
        CLRWDT();
        crc8 = crc8_step(crc8, message[i]);
        crc16 = crc16_step(crc16, message[i]);
    }
    length = i;
    for (;;) {
    }
}
