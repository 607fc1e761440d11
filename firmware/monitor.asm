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

                INCLUDE "monitor_keyboard.inc"
                INCLUDE "monitor_console.inc"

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
