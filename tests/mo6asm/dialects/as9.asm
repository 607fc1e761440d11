* Motorola's freeware assembler: left to right, bytes cut to 8 bits,
* a memory instruction alone addresses <$00, n,PC is PC-relative.
        ORG     $6100
        LDA     #2+3*4          20, left to right
        LDB     #$1FF           cut to $FF, with a warning
        LSR
HERE    LDX     HERE,PC
        CLRA
        RTS
