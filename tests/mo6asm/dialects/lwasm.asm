* lwasm: '@', '?' and '$' make names local to their block, which a blank
* line or a file ends; a 0 written is kept, a name worth 0 gives no offset.
        PRAGMA  cescapes
        ORG     $6300
ZERO    EQU     0
copy    LDX     #text
loop@   LDA     ZERO,X
        BEQ     done?
        STA     0,Y
        LEAX    1,X
        LEAY    1,Y
        BRA     loop@
done?   RTS

count   CLRB
loop@   INCB
        CMPB    #10
        BNE     loop@
        RTS
text    FCN     "hi\n"
