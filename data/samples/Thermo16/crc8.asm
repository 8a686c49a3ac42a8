; crc8.asm - CRC-8 (polynomial 0x07, initial value 0) over the settings block, table-driven
        INCLUDE QX.INC
        INCLUDE "thermo.inc"
        EXTERN  read_table
        GLOBAL  crc8_block, crc8_byte

; crc8_block: crc = CRC-8 of A bytes from the register FSR0 points to
crc8_block:
        MOVAR   work2
        CLRR    crc
cb_next:
        MOVR    INDF,0
        MOVAR   work1
        MOVR    FSR0,0
        MOVAR   work0                   ; keep the data pointer
        MOVR    work1,0
        CALL    crc8_byte
        MOVR    work0,0
        MOVAR   FSR0
        INCR    FSR0,1
        DJZR    work2,1
        GOTO    cb_next
        RETURN

; crc8_byte: crc = table[crc ^ A]
crc8_byte:
        XORAR   crc,0
        MOVAR   work1
        MOVIA   low(crc8_table)
        MOVAR   FSR0
        MOVIA   high(crc8_table)
        MOVAR   FSR1
        MOVR    work1,0
        CALL    read_table
        MOVAR   crc
        RETURN

crc8_table:
        RETIA   0x00                    ; 00
        RETIA   0x07                    ; 01
        RETIA   0x0E                    ; 02
        RETIA   0x09                    ; 03
        RETIA   0x1C                    ; 04
        RETIA   0x1B                    ; 05
        RETIA   0x12                    ; 06
        RETIA   0x15                    ; 07
        RETIA   0x38                    ; 08
        RETIA   0x3F                    ; 09
        RETIA   0x36                    ; 0A
        RETIA   0x31                    ; 0B
        RETIA   0x24                    ; 0C
        RETIA   0x23                    ; 0D
        RETIA   0x2A                    ; 0E
        RETIA   0x2D                    ; 0F
        RETIA   0x70                    ; 10
        RETIA   0x77                    ; 11
        RETIA   0x7E                    ; 12
        RETIA   0x79                    ; 13
        RETIA   0x6C                    ; 14
        RETIA   0x6B                    ; 15
        RETIA   0x62                    ; 16
        RETIA   0x65                    ; 17
        RETIA   0x48                    ; 18
        RETIA   0x4F                    ; 19
        RETIA   0x46                    ; 1A
        RETIA   0x41                    ; 1B
        RETIA   0x54                    ; 1C
        RETIA   0x53                    ; 1D
        RETIA   0x5A                    ; 1E
        RETIA   0x5D                    ; 1F
        RETIA   0xE0                    ; 20
        RETIA   0xE7                    ; 21
        RETIA   0xEE                    ; 22
        RETIA   0xE9                    ; 23
        RETIA   0xFC                    ; 24
        RETIA   0xFB                    ; 25
        RETIA   0xF2                    ; 26
        RETIA   0xF5                    ; 27
        RETIA   0xD8                    ; 28
        RETIA   0xDF                    ; 29
        RETIA   0xD6                    ; 2A
        RETIA   0xD1                    ; 2B
        RETIA   0xC4                    ; 2C
        RETIA   0xC3                    ; 2D
        RETIA   0xCA                    ; 2E
        RETIA   0xCD                    ; 2F
        RETIA   0x90                    ; 30
        RETIA   0x97                    ; 31
        RETIA   0x9E                    ; 32
        RETIA   0x99                    ; 33
        RETIA   0x8C                    ; 34
        RETIA   0x8B                    ; 35
        RETIA   0x82                    ; 36
        RETIA   0x85                    ; 37
        RETIA   0xA8                    ; 38
        RETIA   0xAF                    ; 39
        RETIA   0xA6                    ; 3A
        RETIA   0xA1                    ; 3B
        RETIA   0xB4                    ; 3C
        RETIA   0xB3                    ; 3D
        RETIA   0xBA                    ; 3E
        RETIA   0xBD                    ; 3F
        RETIA   0xC7                    ; 40
        RETIA   0xC0                    ; 41
        RETIA   0xC9                    ; 42
        RETIA   0xCE                    ; 43
        RETIA   0xDB                    ; 44
        RETIA   0xDC                    ; 45
        RETIA   0xD5                    ; 46
        RETIA   0xD2                    ; 47
        RETIA   0xFF                    ; 48
        RETIA   0xF8                    ; 49
        RETIA   0xF1                    ; 4A
        RETIA   0xF6                    ; 4B
        RETIA   0xE3                    ; 4C
        RETIA   0xE4                    ; 4D
        RETIA   0xED                    ; 4E
        RETIA   0xEA                    ; 4F
        RETIA   0xB7                    ; 50
        RETIA   0xB0                    ; 51
        RETIA   0xB9                    ; 52
        RETIA   0xBE                    ; 53
        RETIA   0xAB                    ; 54
        RETIA   0xAC                    ; 55
        RETIA   0xA5                    ; 56
        RETIA   0xA2                    ; 57
        RETIA   0x8F                    ; 58
        RETIA   0x88                    ; 59
        RETIA   0x81                    ; 5A
        RETIA   0x86                    ; 5B
        RETIA   0x93                    ; 5C
        RETIA   0x94                    ; 5D
        RETIA   0x9D                    ; 5E
        RETIA   0x9A                    ; 5F
        RETIA   0x27                    ; 60
        RETIA   0x20                    ; 61
        RETIA   0x29                    ; 62
        RETIA   0x2E                    ; 63
        RETIA   0x3B                    ; 64
        RETIA   0x3C                    ; 65
        RETIA   0x35                    ; 66
        RETIA   0x32                    ; 67
        RETIA   0x1F                    ; 68
        RETIA   0x18                    ; 69
        RETIA   0x11                    ; 6A
        RETIA   0x16                    ; 6B
        RETIA   0x03                    ; 6C
        RETIA   0x04                    ; 6D
        RETIA   0x0D                    ; 6E
        RETIA   0x0A                    ; 6F
        RETIA   0x57                    ; 70
        RETIA   0x50                    ; 71
        RETIA   0x59                    ; 72
        RETIA   0x5E                    ; 73
        RETIA   0x4B                    ; 74
        RETIA   0x4C                    ; 75
        RETIA   0x45                    ; 76
        RETIA   0x42                    ; 77
        RETIA   0x6F                    ; 78
        RETIA   0x68                    ; 79
        RETIA   0x61                    ; 7A
        RETIA   0x66                    ; 7B
        RETIA   0x73                    ; 7C
        RETIA   0x74                    ; 7D
        RETIA   0x7D                    ; 7E
        RETIA   0x7A                    ; 7F
        RETIA   0x89                    ; 80
        RETIA   0x8E                    ; 81
        RETIA   0x87                    ; 82
        RETIA   0x80                    ; 83
        RETIA   0x95                    ; 84
        RETIA   0x92                    ; 85
        RETIA   0x9B                    ; 86
        RETIA   0x9C                    ; 87
        RETIA   0xB1                    ; 88
        RETIA   0xB6                    ; 89
        RETIA   0xBF                    ; 8A
        RETIA   0xB8                    ; 8B
        RETIA   0xAD                    ; 8C
        RETIA   0xAA                    ; 8D
        RETIA   0xA3                    ; 8E
        RETIA   0xA4                    ; 8F
        RETIA   0xF9                    ; 90
        RETIA   0xFE                    ; 91
        RETIA   0xF7                    ; 92
        RETIA   0xF0                    ; 93
        RETIA   0xE5                    ; 94
        RETIA   0xE2                    ; 95
        RETIA   0xEB                    ; 96
        RETIA   0xEC                    ; 97
        RETIA   0xC1                    ; 98
        RETIA   0xC6                    ; 99
        RETIA   0xCF                    ; 9A
        RETIA   0xC8                    ; 9B
        RETIA   0xDD                    ; 9C
        RETIA   0xDA                    ; 9D
        RETIA   0xD3                    ; 9E
        RETIA   0xD4                    ; 9F
        RETIA   0x69                    ; A0
        RETIA   0x6E                    ; A1
        RETIA   0x67                    ; A2
        RETIA   0x60                    ; A3
        RETIA   0x75                    ; A4
        RETIA   0x72                    ; A5
        RETIA   0x7B                    ; A6
        RETIA   0x7C                    ; A7
        RETIA   0x51                    ; A8
        RETIA   0x56                    ; A9
        RETIA   0x5F                    ; AA
        RETIA   0x58                    ; AB
        RETIA   0x4D                    ; AC
        RETIA   0x4A                    ; AD
        RETIA   0x43                    ; AE
        RETIA   0x44                    ; AF
        RETIA   0x19                    ; B0
        RETIA   0x1E                    ; B1
        RETIA   0x17                    ; B2
        RETIA   0x10                    ; B3
        RETIA   0x05                    ; B4
        RETIA   0x02                    ; B5
        RETIA   0x0B                    ; B6
        RETIA   0x0C                    ; B7
        RETIA   0x21                    ; B8
        RETIA   0x26                    ; B9
        RETIA   0x2F                    ; BA
        RETIA   0x28                    ; BB
        RETIA   0x3D                    ; BC
        RETIA   0x3A                    ; BD
        RETIA   0x33                    ; BE
        RETIA   0x34                    ; BF
        RETIA   0x4E                    ; C0
        RETIA   0x49                    ; C1
        RETIA   0x40                    ; C2
        RETIA   0x47                    ; C3
        RETIA   0x52                    ; C4
        RETIA   0x55                    ; C5
        RETIA   0x5C                    ; C6
        RETIA   0x5B                    ; C7
        RETIA   0x76                    ; C8
        RETIA   0x71                    ; C9
        RETIA   0x78                    ; CA
        RETIA   0x7F                    ; CB
        RETIA   0x6A                    ; CC
        RETIA   0x6D                    ; CD
        RETIA   0x64                    ; CE
        RETIA   0x63                    ; CF
        RETIA   0x3E                    ; D0
        RETIA   0x39                    ; D1
        RETIA   0x30                    ; D2
        RETIA   0x37                    ; D3
        RETIA   0x22                    ; D4
        RETIA   0x25                    ; D5
        RETIA   0x2C                    ; D6
        RETIA   0x2B                    ; D7
        RETIA   0x06                    ; D8
        RETIA   0x01                    ; D9
        RETIA   0x08                    ; DA
        RETIA   0x0F                    ; DB
        RETIA   0x1A                    ; DC
        RETIA   0x1D                    ; DD
        RETIA   0x14                    ; DE
        RETIA   0x13                    ; DF
        RETIA   0xAE                    ; E0
        RETIA   0xA9                    ; E1
        RETIA   0xA0                    ; E2
        RETIA   0xA7                    ; E3
        RETIA   0xB2                    ; E4
        RETIA   0xB5                    ; E5
        RETIA   0xBC                    ; E6
        RETIA   0xBB                    ; E7
        RETIA   0x96                    ; E8
        RETIA   0x91                    ; E9
        RETIA   0x98                    ; EA
        RETIA   0x9F                    ; EB
        RETIA   0x8A                    ; EC
        RETIA   0x8D                    ; ED
        RETIA   0x84                    ; EE
        RETIA   0x83                    ; EF
        RETIA   0xDE                    ; F0
        RETIA   0xD9                    ; F1
        RETIA   0xD0                    ; F2
        RETIA   0xD7                    ; F3
        RETIA   0xC2                    ; F4
        RETIA   0xC5                    ; F5
        RETIA   0xCC                    ; F6
        RETIA   0xCB                    ; F7
        RETIA   0xE6                    ; F8
        RETIA   0xE1                    ; F9
        RETIA   0xE8                    ; FA
        RETIA   0xEF                    ; FB
        RETIA   0xFA                    ; FC
        RETIA   0xFD                    ; FD
        RETIA   0xF4                    ; FE
        RETIA   0xF3                    ; FF
        END
