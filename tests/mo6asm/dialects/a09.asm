* a09: numeric local labels, found back (1B) and forth (1F).
        ORG     $6200
        LDB     #3
1       DECB
        BNE     1B
        BRA     1F
        NOP
1       LDX     #$1234
2       LEAX    -1,X
        BNE     2B
        IFD     ABSENT
        FCB     $FF
        ENDIF
        RTS
