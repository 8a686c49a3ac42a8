; The registers compiled C code passes arguments and results in (STK00..STK12) and the
; interrupt handler's save bytes, once per program.
        GLOBAL  WSAVE, SSAVE, PSAVE
        GLOBAL  STK00
        GLOBAL  STK01
        GLOBAL  STK02
        GLOBAL  STK03
        GLOBAL  STK04
        GLOBAL  STK05
        GLOBAL  STK06
        GLOBAL  STK07
        GLOBAL  STK08
        GLOBAL  STK09
        GLOBAL  STK10
        GLOBAL  STK11
        GLOBAL  STK12
        UDATA
WSAVE   RES     1
SSAVE   RES     1
PSAVE   RES     1
STK00   RES     1
STK01   RES     1
STK02   RES     1
STK03   RES     1
STK04   RES     1
STK05   RES     1
STK06   RES     1
STK07   RES     1
STK08   RES     1
STK09   RES     1
STK10   RES     1
STK11   RES     1
STK12   RES     1
        END
