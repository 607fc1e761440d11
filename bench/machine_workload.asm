* The machine benchmark's program, run from the monitor ROM bank. Every frame
* it does what a busy game does to the video hardware: it picks the next
* display mode (so the frame after redraws the whole picture in raster
* order), rewrites two palette bytes, stores 2000 bytes into the displayed
* screen memory (each store renders its byte position at once), then waits
* for the next picture on bit 7 of the gate array's status register.
* Assembled with -D QUIET=1 it is the quiet frame the busy one is measured
* against: the same loop without the mode switch, the palette writes and the
* screen stores, so that no frame redraws.
STATUS  EQU     $A7E7
MODE    EQU     $A7DC
PALPTR  EQU     $A7DB
PALDATA EQU     $A7DA
SYSREG  EQU     $A7DD
CRA     EQU     $A7C2
PORTA   EQU     $A7C0
FRAMES  EQU     $5000           frame counter, read by the benchmark

        ORG     $F000
reset   LDS     #$8000
        LDA     #$04
        STA     CRA             port A data register
        LDA     #$21            form plane at $0000; bit 5 keeps monitor bank 0
        STA     PORTA
        LDA     #$03            border colour 3
        STA     SYSREG
        CLR     FRAMES
        CLR     FRAMES+1
        LDB     #0
        LDU     #modes

frame   LDA     ,U+
        CMPA    #$FF
        BNE     setmode
        LDU     #modes
        BRA     frame
setmode
        IFNDEF  QUIET
        STA     MODE
        ENDIF
        INCB                    palette byte pair B*2: a new colour each frame
        ANDB    #$0F
        TFR     B,A
        ASLA
        IFNDEF  QUIET
        STA     PALPTR
        STB     PALDATA         green and red
        STB     PALDATA         blue
        LDX     #$0000          2000 stores into the form plane
        LDY     #1000
        TFR     B,A
store   STD     ,X++
        LEAY    -1,Y
        BNE     store
        ENDIF
        LDX     FRAMES
        LEAX    1,X
        STX     FRAMES
vsync   LDA     STATUS          out of the picture...
        BMI     vsync
wait    LDA     STATUS          ...and into the next one
        BPL     wait
        BRA     frame

modes   FCB     $00,$21,$24,$25,$26,$2A,$3F,$41,$7B,$FF

        ORG     $FFFE
        FDB     reset
        END     reset
