/* qx.h - core registers of the QX family core for C programs. */
#ifndef QX_H
#define QX_H
/* The build inserts the chip's define here. */
#define QX_INDF   (*(volatile unsigned char*)0x00)
#define QX_FSR1   (*(volatile unsigned char*)0x01)
#define QX_PCL    (*(volatile unsigned char*)0x02)
#define QX_STATUS (*(volatile unsigned char*)0x03)
#define QX_FSR0   (*(volatile unsigned char*)0x04)
#define QX_BSR    (*(volatile unsigned char*)0x05)
#define QX_TBLH   (*(volatile unsigned char*)0x06)
#define QX_PRODL  (*(volatile unsigned char*)0x07)
#define QX_PRODH  (*(volatile unsigned char*)0x08)
#define QX_PCLATH (*(volatile unsigned char*)0x0A)
#endif
