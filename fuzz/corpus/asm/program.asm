* A small routine for the assembler's build-time test: it copies ROWS glyph
* rows to the screen, one per 40-byte line, and returns the count in B.
* ROWS comes from the command line (-D ROWS=4).
SCREEN  EQU     $0000
LINE    EQU     40
        ORG     $6000
        SETDP   $60
start:  LDX     #SCREEN
        LEAY    glyphs,PCR
        LDB     #ROWS
copy    LDA     ,Y+
        STA     ,X
        LEAX    LINE,X
        DECB
        BNE     copy
        LDB     <count
        ANDCC   #$AF
        RTS
count   FCB     ROWS
        FDB     start,GLYPH_BYTES
title   FCC     /MO6/
        INCLUDE "font.inc"
        END     start
