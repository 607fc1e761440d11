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
                ; Text rows 8 and 9: the sixteen colours, two columns each.
                LDA     PIA_PA
                ANDA    #$FF-PA_FORM
                STA     PIA_PA
                LDX     #SCREEN+8*ROW_BYTES+4
band_line       CLRA
band_colour     PSHS    A
                LDB     #$11
                MUL
                STB     ,X+
                STB     ,X+
                PULS    A
                INCA
                CMPA    #16
                BNE     band_colour
                LEAX    8,X
                CMPX    #SCREEN+10*ROW_BYTES+4
                BLO     band_line
                LDA     PIA_PA
                ORA     #PA_FORM
                STA     PIA_PA
                LDD     #$0C01
                JSR     MON_LOCATE
                LDX     #text_key
                JSR     MON_PRINT
                LDA     #$C5
                STA     CART_MARK
                JSR     MON_GETKEY
                RTS

text_hello      FCC     "Hello from the mo6box demo cartridge."
                FCB     KEY_ENTER,KEY_ENTER
                FCC     " It started by itself at reset: the"
                FCB     KEY_ENTER
                FCC     " firmware found MO6BOX at B000."
                FCB     0
text_key        FCC     "Press a key for the prompt."
                FCB     0
                END
