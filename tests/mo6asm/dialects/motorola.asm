* The Motorola rules: the operand ends at the first blank, operators
* have precedence, an offset is kept as written, n,PC is the offset n.
        ORG     $6000
.COUNT  EQU     4
START   LDX     #TABLE
        LDB     #.COUNT*2  TWO PASSES
LOOP    LDA     0,X        THE 5-BIT ZERO OFFSET
        ADDA    [0,X]      AND THE 8-BIT ONE
        STA     ,X+
        DECB
        BNE     LOOP
        LDA     2,PC       TWO BYTES ON
        LEAY    TABLE,PCR
        JSR     [.COUNT]
        RTS
TABLE   FCB     1, 2, 3, 4
        FCC     "OK"
        END     START
