; The demo cartridge: it carries the firmware's signature, so the firmware
; starts it at reset. It draws a colour band, greets and returns to the
; prompt after a key.

                INCLUDE "hardware.inc"

                ORG     CART_BASE
                FCC     "MO6BOX"
                FDB     start
                FCC     "mo6box demo cartridge"
                FCB     0

CART_MARK       EQU     PROGRAM_RAM             ; $C5 once the cartridge runs

start           JSR     MON_CLS
                LDD     #$0301
                JSR     MON_LOCATE
                LDX     #text_hello
                JSR     MON_PRINT
                ; Text rows 8 and 9: the sixteen colours, two columns each,
                ; each swatch on a frame of black, or white for the dark
                ; ones, so that the blue one shows on the blue text area.
                LDA     PIA_PA
                ANDA    #$FF-PA_FORM
                STA     PIA_PA
                LDX     #SCREEN+8*ROW_BYTES+4
band_line       CLRA
band_colour     LDY     #swatch_colours
                LDB     A,Y
                STB     ,X+
                STB     ,X+
                INCA
                CMPA    #16
                BNE     band_colour
                LEAX    8,X
                CMPX    #SCREEN+10*ROW_BYTES+4
                BLO     band_line
                ; The swatches' dots, all but the frame's line above and
                ; below and a dot at each side.
                LDA     PIA_PA
                ORA     #PA_FORM
                STA     PIA_PA
                LDX     #SCREEN+8*ROW_BYTES+LINE_BYTES+4
band_dots       LDB     #16
band_swatch     LDA     #$7F
                STA     ,X+
                LDA     #$FE
                STA     ,X+
                DECB
                BNE     band_swatch
                LEAX    8,X
                CMPX    #SCREEN+10*ROW_BYTES-LINE_BYTES+4
                BLO     band_dots
                LDD     #$0C01
                JSR     MON_LOCATE
                LDX     #text_key
                JSR     MON_PRINT
                LDA     #$C5
                STA     CART_MARK
                JSR     MON_GETKEY
                RTS

; Each colour over its frame (form dots the colour, the rest the frame).
swatch_colours  FCB     $07,$17,$20,$30,$47,$57,$60,$70
                FCB     $87,$90,$A0,$B0,$C0,$D0,$E0,$F0

text_hello      FCC     "Hello from the mo6box demo cartridge."
                FCB     KEY_ENTER,KEY_ENTER
                FCC     " It started by itself at reset: the"
                FCB     KEY_ENTER
                FCC     " firmware found MO6BOX at B000."
                FCB     0
text_key        FCC     "Press a key for the prompt."
                FCB     0
                END
