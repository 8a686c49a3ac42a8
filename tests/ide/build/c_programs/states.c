/* A state machine over constant input, with a switch dense enough to become a jump table:
   it reads numbers, signs and separators and counts what it saw; the loop at the end of main
   is the end. */
#include <xc.h>
#include <stdint.h>

enum State { kIdle, kSign, kDigits, kSeparator, kComment, kError, kEnd, kSpare };

static const char input[] = "12,-7;x#note\n+3,,44;9";

uint8_t counts[8];
uint16_t total;
uint8_t state;
uint8_t steps;

static uint8_t kind(char c) {
    if (c >= '0' && c <= '9') return 0;
    if (c == '-' || c == '+') return 1;
    if (c == ',' || c == ';') return 2;
    if (c == '#') return 3;
    if (c == '\n') return 4;
    if (c == 0) return 5;
    return 6;
}

uint8_t next(uint8_t s, char c) {
    uint8_t k = kind(c);
    switch (s) {
        case kIdle: return k == 0 ? kDigits : k == 1 ? kSign : k == 2 ? kSeparator : k == 3 ? kComment : k == 5 ? kEnd : kError;
        case kSign: return k == 0 ? kDigits : kError;
        case kDigits: return k == 0 ? kDigits : k == 2 ? kSeparator : k == 5 ? kEnd : k == 3 ? kComment : kError;
        case kSeparator: return k == 0 ? kDigits : k == 1 ? kSign : k == 2 ? kSeparator : k == 5 ? kEnd : kError;
        case kComment: return k == 4 ? kIdle : k == 5 ? kEnd : kComment;
        case kError: return k == 2 ? kSeparator : k == 5 ? kEnd : kError;
        case kEnd: return kEnd;
        case kSpare: return kIdle;
    }
    return kError;
}

void main(void) {
    uint8_t i = 0;
    state = kIdle;
    while (state != kEnd) {
        CLRWDT();
        char c = input[i];
        state = next(state, c);
        counts[state]++;
        if (state == kDigits) total = (uint16_t)(total * 3 + (uint8_t)(c - '0'));
        if (c != 0) i++;
        steps++;
    }
    for (;;) {
    }
}
