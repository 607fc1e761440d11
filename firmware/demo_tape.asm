; The demo tape program: a sunset over the sea and a short tune, drawn and
; played through the free firmware's entry points. It loads at 0x2400 and
; returns to the prompt after a key.
;
; The picture uses the colour plane only: in 40-column mode each byte there
; colours 8 pixels of one scan line, so the screen is a 40 x 200 grid of
; 16 colours; the form plane keeps the firmware's text in white on top.

                INCLUDE "hardware.inc"

                ORG     PROGRAM_RAM
                JMP     start
done            FCB     0                       ; 0x2403: $A5 once picture and tune are over
row             FCB     0
note_loops      FDB     0

start           JSR     MON_CLS
                LDD     #$0201
                JSR     MON_LOCATE
                LDX     #text_title
                JSR     MON_PRINT
                LDA     PIA_PA
                ANDA    #$FF-PA_FORM
                STA     PIA_PA                  ; colour plane
                LDX     #SCREEN
                CLR     row
draw_line       JSR     line_colour
                LDB     #LINE_BYTES
draw_fill       STA     ,X+
                DECB
                BNE     draw_fill
                JSR     line_light
                INC     row
                LDA     row
                CMPA    #200
                BNE     draw_line
                LDA     PIA_PA
                ORA     #PA_FORM
                STA     PIA_PA
                JSR     play_tune
                LDD     #$1701
                JSR     MON_LOCATE
                LDX     #text_key
                JSR     MON_PRINT
                LDA     #$A5
                STA     done
                JSR     MON_GETKEY
                RTS

; A := the colour byte of line `row`: white on the sky band, or on the sea's
; alternating blues below the horizon at line 120.
line_colour     LDB     row
                CMPB    #120
                BHS     sea_colour
                LDU     #sky_bands
sky_next        CMPB    ,U
                BLO     sky_found
                LEAU    2,U
                BRA     sky_next
sky_found       LDA     1,U
                RTS
sea_colour      LDA     #$74
                BITB    #4
                BEQ     sea_done
                LDA     #$7C
sea_done        RTS

; The sun above the horizon and its broken reflection below, centred on the
; screen; X is past the line just filled.
line_light      LDB     row
                CMPB    #72
                BLO     light_none
                CMPB    #120
                BHS     light_sea
                LDA     #119
                SUBA    row
                LDU     #sun_widths
                LDA     A,U
                LDB     #$73                    ; yellow
                BRA     light_draw
light_sea       BITB    #2
                BNE     light_none
                SUBB    #120
                LSRB
                LSRB
                LSRB
                LSRB
                LDA     #5
                PSHS    B
                SUBA    ,S+
                LDB     #$7F                    ; orange
light_draw      TSTA
                BEQ     light_none
                LEAU    -LINE_BYTES/2,X         ; the middle of the line
                NEGA
                LEAU    A,U
                NEGA
                LSLA                            ; 2 x half width
light_byte      STB     ,U+
                DECA
                BNE     light_byte
light_none      RTS

; Each note: delay loops per half period, then half periods (even, so that
; the buzzer ends low). A half period takes 26 + 8 x loops cycles.
play_tune       PSHS    CC
                ORCC    #$10
                LDU     #tune
tune_note       LDX     ,U
                BEQ     tune_done
                STX     note_loops
                LDY     2,U
tune_half       LDA     PIA_PB                  ; 5
                EORA    #1                      ; 2
                STA     PIA_PB                  ; 5
                LDX     note_loops              ; 6
tune_wait       LEAX    -1,X                    ; 5
                BNE     tune_wait               ; 3
                LEAY    -1,Y                    ; 5
                BNE     tune_half               ; 3
                LDX     #3750                   ; 30 ms of silence
tune_gap        LEAX    -1,X
                BNE     tune_gap
                LEAU    4,U
                BRA     tune_note
tune_done       PULS    CC,PC

tune            FDB     116,156                 ; C5, an eighth
                FDB     91,198                  ; E5
                FDB     76,236                  ; G5
                FDB     91,198                  ; E5
                FDB     56,628                  ; C6, a quarter
                FDB     76,236                  ; G5
                FDB     56,1256                 ; C6, a half
                FDB     0

; Lines below each limit take that colour byte.
sky_bands       FCB     30,$74                  ; blue
                FCB     60,$7E                  ; light cyan
                FCB     85,$7D                  ; light magenta
                FCB     105,$79                 ; pink
                FCB     120,$7F                 ; orange

; Half widths of the sun in columns, 1 to 48 lines above the horizon.
sun_widths      FCB     6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,5,5,5,5,5
                FCB     5,5,5,5,5,5,5,4,4,4,4,4,4,4,3,3,3,3,3,2,2,2,1,0

text_title      FCC     "A sunset, from the mo6box demo tape"
                FCB     0
text_key        FCC     "Press a key to go back."
                FCB     0
                END     start
