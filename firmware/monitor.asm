; mo6box free firmware: the monitor, mapped at 0xF000..0xFFFF (mon_0.bin).
;
; It owns what must work whatever else is mapped: the reset, the frame
; interrupt (frame counter, blinking cursor, keyboard scan), SWI, the text
; console with its font and the keyboard tables. The shell at 0xC000 holds the
; commands. Start-up overwrites 0xF34C..0xF34E and places the cassette trap at
; 0xF3FD, so the layout below leaves those bytes to it.
;
; Every routine addresses its variables in full (no direct page), so that
; programs may call the entry points with any DP.

                INCLUDE "hardware.inc"

; ---------------------------------------------------------------- entries
                ORG     $F000
                JMP     putchar                 ; F000
                JMP     getkey                  ; F003
                JMP     pollkey                 ; F006
                JMP     print                   ; F009
                JMP     cls                     ; F00C
                JMP     out_hex2                ; F00F
                JMP     out_hex4                ; F012
                JMP     locate                  ; F015
                JMP     warm                    ; F018
                JMP     waitkey                 ; F01B

; ---------------------------------------------------------------- font
                ORG     $F030
font            INCLUDE "font.inc"              ; 95 x 8 bytes, to F327

; Colour n: green << 4 | red, then blue, 4 bits each.
palette         FCB     $00,$00                 ;  0 black
                FCB     $0F,$00                 ;  1 red
                FCB     $F0,$00                 ;  2 green
                FCB     $FF,$00                 ;  3 yellow
                FCB     $00,$0F                 ;  4 blue
                FCB     $0F,$0F                 ;  5 magenta
                FCB     $F0,$0F                 ;  6 cyan
                FCB     $FF,$0F                 ;  7 white
                FCB     $33,$03                 ;  8 grey
                FCB     $7F,$07                 ;  9 pink
                FCB     $F7,$07                 ; 10 light green
                FCB     $FF,$07                 ; 11 light yellow
                FCB     $77,$0F                 ; 12 light blue
                FCB     $7F,$0F                 ; 13 light magenta
                FCB     $F7,$0F                 ; 14 light cyan
                FCB     $8F,$00                 ; 15 orange

; 0xF34C..0xF34E: overwritten at start-up with a jump; nothing lives there.

; ---------------------------------------------------------------- key tables
; Characters by key index (key number / 2) of the 64-key matrix. The emulator
; plays each MO6 key with the PC key at the same place, so these are the
; legends of those PC keys on a US layout. 0 marks shift, caps lock and the
; unused key 0x22.
                ORG     $F34F
keys_plain      FCB     'n',KEY_DELETE,'j','h','u','y','7','6'          ; 00
                FCB     'm',KEY_INSERT,'k','g','i','t','8','5'          ; 10
                FCB     ',',0,'l','f','o','r','9','4'                   ; 20
                FCB     '.',KEY_RIGHT,';','d','p','e','0','3'           ; 30
                FCB     ' ',KEY_DOWN,'b','s','[','w','-','2'            ; 40
                FCB     'x',KEY_LEFT,'v','a','/','q','=','1'            ; 50
                FCB     'z',KEY_UP,'c',0,KEY_ENTER,KEY_TAB,KEY_BACKSPACE,'`'   ; 60
                FCB     0,0,KEY_F1,KEY_F1+1,KEY_F1+2,KEY_F1+3,KEY_F1+4,KEY_F1+5 ; 70
keys_shifted    FCB     'N',KEY_DELETE,'J','H','U','Y','&','^'
                FCB     'M',KEY_INSERT,'K','G','I','T','*','%'
                FCB     '<',0,'L','F','O','R','(','$'
                FCB     '>',KEY_RIGHT,':','D','P','E',')','#'
                FCB     ' ',KEY_DOWN,'B','S','{','W','_','@'
                FCB     'X',KEY_LEFT,'V','A','?','Q','+','!'
                FCB     'Z',KEY_UP,'C',0,KEY_ENTER,KEY_TAB,KEY_BACKSPACE,'~'
                FCB     0,0,KEY_F1,KEY_F1+1,KEY_F1+2,KEY_F1+3,KEY_F1+4,KEY_F1+5
KEY_CAPS        EQU     $33
KEY_LSHIFT      EQU     $38
KEY_RSHIFT      EQU     $39

title           FCC     "mo6box free firmware 1.0"
                FCB     0
TITLE_LENGTH    EQU     24

; ---------------------------------------------------------------- tape bit
; The tape bit routine. Start-up writes the cassette trap and RTS here; the
; same two bytes are assembled so that the image stands on its own.
                ORG     TAPE_BIT
                FCB     $02                     ; cassette trap
                RTS

; ---------------------------------------------------------------- reset
                ORG     $F3FF
reset           ORCC    #$50
                LDS     #STACK_TOP
                CLRA
                TFR     A,DP
                JSR     hardware_init
                ; Firmware RAM 0x2000..0x20FF, then every key released.
                LDX     #frames
                LDD     #0
reset_clear     STD     ,X++
                CMPX    #block_data
                BNE     reset_clear
                LDX     #key_history
                LDD     #$FFFF
reset_keys      STD     ,X++
                CMPX    #key_history+64
                BNE     reset_keys
                LDA     #$FF
                STA     rep_key
                JSR     cls
                ANDCC   #$AF
                JMP     SHELL_COLD

; Back to the prompt with a fresh screen, from any state.
warm            ORCC    #$50
                LDS     #STACK_TOP
                LDD     #0
                STD     irq_user                ; the program's hook is gone
                JSR     hardware_init
                JSR     cls
                ANDCC   #$AF
                JMP     SHELL_WARM

; Puts every register the firmware relies on into a known state. Port A comes
; first: its first data write remaps page 15 from bit 5, and the system
; register write that follows would pick monitor bank 1 while bit 5 is 0.
hardware_init   PSHS    D,X
                CLR     PIA_CRA
                LDA     #$FF
                STA     PIA_PA                  ; DDRA: all outputs
                LDA     #CR_DATA
                STA     PIA_CRA
                LDA     #PA_MONITOR0+PA_FORM
                STA     PIA_PA
                CLR     PIA_CRB
                LDA     #$7F                    ; bit 7, the key line, is an input
                STA     PIA_PB
                LDA     #CR_DATA
                STA     PIA_CRB
                CLR     PIA_PB
                CLR     GAME_CRA
                CLR     GAME_PA                 ; joysticks: inputs
                LDA     #CR_DATA
                STA     GAME_CRA
                CLR     GAME_CRB
                LDA     #$3F                    ; converter bits out, fire buttons in
                STA     GAME_PB
                LDA     #CR_DATA
                STA     GAME_CRB
                LDA     #SYSTEM_VALUE+BORDER_COLOUR
                STA     SYSTEM_REG
                LDA     #2
                STA     WINDOW_BANK             ; RAM bank 2 at 0x6000, as at power-on
                CLR     DISPLAY_MODE            ; 40 columns
                CLR     PALETTE_INDEX
                LDX     #palette
hw_palette      LDA     ,X+
                STA     PALETTE_DATA
                CMPX    #palette+32
                BNE     hw_palette
                PULS    D,X,PC

; ---------------------------------------------------------------- interrupts
; The frame interrupt, 50 times a second. The whole register set is stacked,
; so the handler may use any register.
irq             LDX     frames
                LEAX    1,X
                STX     frames
                TST     cur_on
                BEQ     irq_keys
                DEC     cur_blink
                BNE     irq_keys
                LDA     #16
                STA     cur_blink
                JSR     cursor_toggle
irq_keys        JSR     keyboard_scan
                LDX     irq_user
                BEQ     irq_done
                JSR     ,X
irq_done        RTI

; SWI is the breakpoint: it shows the registers it stacked and returns to
; the prompt.
breakpoint      JSR     hardware_init
                ANDCC   #$AF
                TST     cur_col
                BEQ     break_line
                LDA     #KEY_ENTER
                JSR     putchar
break_line      LDX     #text_break
                JSR     print
                LDD     10,S
                SUBD    #1                      ; the address of the SWI itself
                JSR     out_hex4
                LDX     #text_a
                LDA     1,S
                JSR     swi_byte
                LDX     #text_b
                LDA     2,S
                JSR     swi_byte
                LDX     #text_x
                LDD     4,S
                JSR     swi_word
                LDA     #KEY_ENTER
                JSR     putchar
                LDX     #text_y+1
                LDD     6,S
                JSR     swi_word
                LDX     #text_u
                LDD     8,S
                JSR     swi_word
                LDX     #text_s
                TFR     S,D
                ADDD    #12
                JSR     swi_word
                LDX     #text_dp
                LDA     3,S
                JSR     swi_byte
                LDX     #text_cc
                LDA     ,S
                JSR     swi_byte
                LDA     #KEY_ENTER
                JSR     putchar
                LDS     #STACK_TOP
                JMP     SHELL_WARM
swi_byte        JSR     print
                JMP     out_hex2
swi_word        JSR     print
                JMP     out_hex4

unused_vector   RTI

text_break      FCC     "Break at "
                FCB     0
text_a          FCC     " A="
                FCB     0
text_b          FCC     " B="
                FCB     0
text_x          FCC     " X="
                FCB     0
text_y          FCC     " Y="
                FCB     0
text_u          FCC     " U="
                FCB     0
text_s          FCC     " S="
                FCB     0
text_dp         FCC     " DP="
                FCB     0
text_cc         FCC     " CC="
                FCB     0

; ---------------------------------------------------------------- keyboard
; Scans the 64 keys once per frame. A key's history byte takes one bit per
; scan (1 = up); a press counts when the key is down now after two scans up,
; which rides out contact bounce without delaying the press. A held key
; repeats after half a second, then every three frames.
keyboard_scan   LDA     PIA_CRB
                BITA    #CR_DATA
                BEQ     scan_done               ; a program owns port B
                LDX     #PIA_PB
                LDA     ,X
                ANDA    #1
                STA     kb_buzzer               ; never disturb the buzzer
                ORA     #KEY_LSHIFT*2
                STA     ,X
                LDB     ,X
                LDA     kb_buzzer
                ORA     #KEY_RSHIFT*2
                STA     ,X
                ANDB    ,X
                COMB
                ANDB    #$80
                STB     kb_shift
                LDU     #key_history
                LDB     kb_buzzer               ; key 0, buzzer bit kept
scan_key        STB     ,X
                LDA     ,X
                ROLA                            ; carry: 1 while up
                ROL     ,U+
                LDA     -1,U
                ANDA    #7
                CMPA    #6                      ; down now, up twice before
                BEQ     scan_press
scan_next       ADDB    #2
                BPL     scan_key
                ; Repeat of the last key pressed.
                LDB     rep_key
                BMI     scan_done
                LDU     #key_history
                LDA     B,U
                LSRA
                BCS     scan_release
                INC     rep_count
                LDA     rep_count
                CMPA    #25
                BLO     scan_done
                LDA     #22
                STA     rep_count
                TFR     B,A
                BRA     key_emit
scan_release    LDA     #$FF
                STA     rep_key
scan_done       RTS

scan_press      PSHS    B
                TFR     B,A
                LSRA
                JSR     key_press
                PULS    B
                BRA     scan_next

; A: key index of a new press.
key_press       CMPA    #KEY_CAPS
                BNE     key_press2
                COM     kb_caps
                RTS
key_press2      CMPA    #KEY_LSHIFT
                BEQ     key_none
                CMPA    #KEY_RSHIFT
                BEQ     key_none
                STA     rep_key
                CLR     rep_count
; A: key index; puts its character, if any, in the key buffer.
key_emit        LDY     #keys_plain
                TST     kb_shift
                BEQ     key_emit2
                LDY     #keys_shifted
key_emit2       LDA     A,Y
                BEQ     key_none
                TST     kb_caps
                BEQ     key_put
                ; Caps lock swaps the case of letters only.
                TFR     A,B
                ANDB    #$DF
                CMPB    #'A'
                BLO     key_put
                CMPB    #'Z'
                BHI     key_put
                EORA    #$20
key_put         LDB     kb_head
                INCB
                ANDB    #KB_SIZE-1
                CMPB    kb_tail
                BEQ     key_none                ; full: the key is lost
                LDY     #kb_buffer
                PSHS    B
                LDB     kb_head
                STA     B,Y
                PULS    B
                STB     kb_head
key_none        RTS

; A: next key or 0 (Z set), without waiting.
pollkey         PSHS    CC,B,X
                ORCC    #$10
                CLRA
                LDB     kb_tail
                CMPB    kb_head
                BEQ     poll_done
                LDX     #kb_buffer
                LDA     B,X
                INCB
                ANDB    #KB_SIZE-1
                STB     kb_tail
poll_done       PULS    CC,B,X
                TSTA
                RTS

; A: next key; the processor sleeps between frames while it waits.
waitkey         BSR     pollkey
                BNE     wait_done
                CWAI    #$EF
                BRA     waitkey
wait_done       RTS

; A: next key, with the cursor blinking at the writing position.
getkey          BSR     cursor_show
                JSR     waitkey
                JMP     cursor_hide

; ---------------------------------------------------------------- cursor
cursor_show     PSHS    CC,A
                ORCC    #$10
                TST     cur_on
                BNE     show_done
                TST     cur_shown
                BNE     show_on
                JSR     cursor_toggle
show_on         LDA     #16
                STA     cur_blink
                STA     cur_on
show_done       PULS    CC,A,PC

cursor_hide     PSHS    CC,A
                ORCC    #$10
                CLR     cur_on
                TST     cur_shown
                BEQ     hide_done
                JSR     cursor_toggle
hide_done       PULS    CC,A,PC

; Inverts the cursor cell in the form plane, whichever plane the interrupted
; code had selected.
cursor_toggle   PSHS    D,X
                LDA     PIA_CRA
                BITA    #CR_DATA
                BEQ     toggle_done
                LDB     PIA_PA
                PSHS    B
                ORB     #PA_FORM
                STB     PIA_PA
                LDX     cur_addr
                COM     ,X
                COM     40,X
                COM     80,X
                COM     120,X
                LEAX    160,X
                COM     ,X
                COM     40,X
                COM     80,X
                COM     120,X
                PULS    B
                STB     PIA_PA
                COM     cur_shown
toggle_done     PULS    D,X,PC

; ---------------------------------------------------------------- console
; Selects the form plane at 0x0000, where the characters are drawn.
form_plane      PSHS    A
                LDA     PIA_PA
                BITA    #PA_FORM
                BNE     form_done
                ORA     #PA_FORM
                STA     PIA_PA
form_done       PULS    A,PC

; A: row, B: column.
locate          PSHS    D
                JSR     cursor_hide
                STA     cur_row
                STB     cur_col
                JSR     update_addr
                PULS    D,PC

; cur_addr := row x 320 + column.
update_addr     PSHS    D
                LDA     cur_row
                LDB     #LINE_BYTES
                MUL
                LSLB
                ROLA
                LSLB
                ROLA
                LSLB
                ROLA
                ADDB    cur_col
                ADCA    #0
                STD     cur_addr
                PULS    D,PC

; A: character to write at the cursor.
putchar         PSHS    D,X,Y,U
                JSR     cursor_hide
                JSR     form_plane
                CMPA    #KEY_ENTER
                BEQ     put_newline
                CMPA    #KEY_BACKSPACE
                BEQ     put_back
                CMPA    #$0C
                BEQ     put_clear
                CMPA    #$20
                BLO     put_done
                CMPA    #$7E
                BHI     put_done
                LDY     cur_addr
                JSR     draw_glyph
                LDA     cur_col
                INCA
                CMPA    #TEXT_COLS
                BEQ     put_newline
                STA     cur_col
                LEAY    1,Y
                STY     cur_addr
put_done        PULS    D,X,Y,U,PC
put_back        LDA     cur_col
                BEQ     put_done
                DECA
                STA     cur_col
                JSR     update_addr
                LDY     cur_addr
                LDA     #' '
                JSR     draw_glyph
                BRA     put_done
put_clear       JSR     cls
                BRA     put_done
put_newline     BSR     newline
                BRA     put_done

; A: character (0x20..0x7E), Y: form-plane address of its cell. Keeps Y.
draw_glyph      SUBA    #$20
                LDB     #8
                MUL
                LDX     #font
                LEAX    D,X
                LDD     ,X
                STA     ,Y
                STB     40,Y
                LDD     2,X
                STA     80,Y
                STB     120,Y
                LDD     4,X
                STA     160,Y
                STB     200,Y
                LDD     6,X
                STA     240,Y
                STB     280,Y
                RTS

; Column 0 of the next row; past the last row the text area scrolls.
newline         CLR     cur_col
                LDA     cur_row
                INCA
                CMPA    #TEXT_ROWS
                BLO     newline_row
                JSR     scroll
                LDA     #TEXT_ROWS-1
newline_row     STA     cur_row
                JMP     update_addr

; Rows 2..24 move up to rows 1..23, the title row stays, row 24 is cleared.
; Ten 4-byte moves per scan line keep it near 6 cycles a byte.
scroll          PSHS    D,X,Y,U
                LDU     #SCREEN+2*ROW_BYTES
                LDY     #SCREEN+ROW_BYTES
scroll_line     PULU    D,X
                STD     ,Y
                STX     2,Y
                PULU    D,X
                STD     4,Y
                STX     6,Y
                PULU    D,X
                STD     8,Y
                STX     10,Y
                PULU    D,X
                STD     12,Y
                STX     14,Y
                PULU    D,X
                STD     16,Y
                STX     18,Y
                PULU    D,X
                STD     20,Y
                STX     22,Y
                PULU    D,X
                STD     24,Y
                STX     26,Y
                PULU    D,X
                STD     28,Y
                STX     30,Y
                PULU    D,X
                STD     32,Y
                STX     34,Y
                PULU    D,X
                STD     36,Y
                STX     38,Y
                LEAY    40,Y
                CMPU    #SCREEN+SCREEN_BYTES
                BNE     scroll_line
                LDD     #0
scroll_clear    STD     ,Y++
                CMPY    #SCREEN+SCREEN_BYTES
                BNE     scroll_clear
                PULS    D,X,Y,U,PC

; Clears the screen: the colour plane to the title and text colours, the form
; plane to blank, then the title; the cursor goes to row 1.
cls             PSHS    D,X
                JSR     cursor_hide
                LDA     PIA_PA
                ANDA    #$FF-PA_FORM
                STA     PIA_PA                  ; colour plane
                LDX     #SCREEN
                LDD     #TITLE_ATTR*256+TITLE_ATTR
cls_title       STD     ,X++
                CMPX    #SCREEN+ROW_BYTES
                BNE     cls_title
                LDD     #TEXT_ATTR*256+TEXT_ATTR
cls_text        STD     ,X++
                CMPX    #SCREEN+SCREEN_BYTES
                BNE     cls_text
                JSR     form_plane
                LDX     #SCREEN
                LDD     #0
cls_form        STD     ,X++
                CMPX    #SCREEN+SCREEN_BYTES
                BNE     cls_form
                LDD     #(TEXT_COLS-TITLE_LENGTH)/2
                JSR     locate
                LDX     #title
                JSR     print
                LDD     #$0100
                JSR     locate
                PULS    D,X,PC

; X: zero-terminated text. Keeps X.
print           PSHS    A,X
print_next      LDA     ,X+
                BEQ     print_done
                JSR     putchar
                BRA     print_next
print_done      PULS    A,X,PC

; A as two hexadecimal digits.
out_hex2        PSHS    A
                LSRA
                LSRA
                LSRA
                LSRA
                JSR     out_digit
                LDA     ,S
                JSR     out_digit
                PULS    A,PC
out_digit       ANDA    #$0F
                ADDA    #'0'
                CMPA    #'9'
                BLS     digit_put
                ADDA    #'A'-'9'-1
digit_put       JMP     putchar

; D as four hexadecimal digits.
out_hex4        BSR     out_hex2
                EXG     A,B
                JSR     out_hex2
                EXG     A,B
                RTS

; ---------------------------------------------------------------- vectors
                ORG     $FFF0
                FDB     unused_vector           ; reserved
                FDB     unused_vector           ; SWI3
                FDB     unused_vector           ; SWI2
                FDB     unused_vector           ; FIRQ
                FDB     irq                     ; IRQ: the frame interrupt
                FDB     breakpoint              ; SWI
                FDB     unused_vector           ; NMI
                FDB     reset                   ; RESET
                END
