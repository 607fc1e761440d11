* The monitor program of the window test of present_changes_test.sh: a
* picture in 40 columns, then at each N key one change: the display mode
* (bitmap 16), colour 2 (green to yellow), the border (red to blue).
PORTA   EQU     $A7C0
PORTB   EQU     $A7C1
CRA     EQU     $A7C2
CRB     EQU     $A7C3
PALDATA EQU     $A7DA
PALPTR  EQU     $A7DB
MODE    EQU     $A7DC
SYSREG  EQU     $A7DD

        ORG     $F000
reset   LDS     #$8000
        LDA     #$04
        STA     CRA             port A data register
        LDA     #$7E            port B: the key number lines out
        STA     PORTB
        LDA     #$04
        STA     CRB
        CLR     PORTB           key 0: N
        CLR     PALPTR          colours 0..3
        LDX     #colours
        LDB     #8
palette LDA     ,X+
        STA     PALDATA
        DECB
        BNE     palette
        LDA     #30             colour 15
        STA     PALPTR
        LDA     #$FF
        STA     PALDATA
        LDA     #$0F
        STA     PALDATA
        LDA     #$20            colour plane at $0000; bit 5 keeps monitor bank 0
        STA     PORTA
        LDA     #$01            border colour 1
        STA     SYSREG
        LDD     #$2121          foreground 2, background 1
        BSR     fill
        LDA     #$21            form plane at $0000
        STA     PORTA
        LDD     #$F00F          four dots of each, in turn
        BSR     fill

        BSR     key
        LDA     #$7B            bitmap 16
        STA     MODE
        BSR     key
        LDA     #4              colour 2: yellow
        STA     PALPTR
        LDA     #$FF
        STA     PALDATA
        CLR     PALDATA
        BSR     key
        LDA     #$03            border colour 3
        STA     SYSREG
done    BRA     done

fill    LDX     #$0000
fill1   STD     ,X++
        CMPX    #$1F40
        BLO     fill1
        RTS

* Until N goes down and up again (bit 7 of port B is 0 while it is down).
key     LDA     PORTB
        BMI     key
key1    LDA     PORTB
        BPL     key1
        RTS

colours FCB     $00,$00,$0F,$00,$F0,$00,$00,$0F

        ORG     $FFFE
        FDB     reset
        END     reset
