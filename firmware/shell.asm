; mo6box free firmware: the shell, mapped at 0xC000..0xEFFF (prefs.bin).
;
; The prompt and its commands. It draws and reads through the monitor's entry
; points, so it shares the console with the programs it starts.

                INCLUDE "hardware.inc"

                ORG     $C000
                JMP     cold                    ; C000: after a reset
                JMP     warm_prompt             ; C003: back to the prompt

cold            LDX     #text_hint
                JSR     MON_PRINT
                JSR     cart_find
                BNE     warm_prompt
                JMP     cart_run                ; a signed cartridge starts by itself

warm_prompt     LDS     #STACK_TOP
                ANDCC   #$AF
                LDX     back_text
                BEQ     prompt
                LDD     #0
                STD     back_text
                JSR     MON_PRINT
prompt          LDA     cur_col
                BEQ     prompt_mark
                LDA     #KEY_ENTER
                JSR     MON_PUTCHAR
prompt_mark     LDA     #'>'
                JSR     MON_PUTCHAR
                JSR     read_line
                JSR     execute
                BRA     prompt

; ---------------------------------------------------------------- line input
; Reads a line into line_buffer, zero-terminated. Backspace, Delete and Left
; take back a character; Up brings back the previous line.
read_line       CLR     line_length
line_key        JSR     MON_GETKEY
                CMPA    #KEY_ENTER
                BEQ     line_enter
                CMPA    #KEY_BACKSPACE
                BEQ     line_back
                CMPA    #KEY_DELETE
                BEQ     line_back
                CMPA    #KEY_LEFT
                BEQ     line_back
                CMPA    #KEY_UP
                BEQ     line_recall
                CMPA    #$20
                BLO     line_key
                CMPA    #$7E
                BHI     line_key
                LDB     line_length
                CMPB    #LINE_MAX
                BHS     line_key
                LDX     #line_buffer
                STA     B,X
                INC     line_length
                JSR     MON_PUTCHAR
                BRA     line_key
line_back       TST     line_length
                BEQ     line_key
                JSR     line_rubout
                BRA     line_key
line_recall     TST     line_length
                BEQ     line_copy
                JSR     line_rubout
                BRA     line_recall
line_copy       LDX     #previous_line
                LDY     #line_buffer
line_copy_next  LDA     ,X+
                BEQ     line_key
                STA     ,Y+
                INC     line_length
                JSR     MON_PUTCHAR
                BRA     line_copy_next
line_enter      LDX     #line_buffer
                LDB     line_length
                CLR     B,X
                TSTB
                BEQ     line_done
                LDY     #previous_line
line_keep       LDA     ,X+
                STA     ,Y+
                BNE     line_keep
line_done       LDA     #KEY_ENTER
                JMP     MON_PUTCHAR

line_rubout     DEC     line_length
                LDA     #KEY_BACKSPACE
                JMP     MON_PUTCHAR

; ---------------------------------------------------------------- commands
; Each entry: name, handler, one-line help; a zero name ends the table.
commands        FDB     name_help,cmd_help,help_help
                FDB     name_modes,cmd_modes,help_modes
                FDB     name_colors,cmd_colors,help_colors
                FDB     name_beep,cmd_beep,help_beep
                FDB     name_dac,cmd_dac,help_dac
                FDB     name_joy,cmd_joy,help_joy
                FDB     name_load,cmd_load,help_load
                FDB     name_cart,cmd_cart,help_cart
                FDB     name_dump,cmd_dump,help_dump
                FDB     name_go,cmd_go,help_go
                FDB     name_mem,cmd_mem,help_mem
                FDB     0

name_help       FCC     "HELP"
                FCB     0
name_modes      FCC     "MODES"
                FCB     0
name_colors     FCC     "COLORS"
                FCB     0
name_beep       FCC     "BEEP"
                FCB     0
name_dac        FCC     "DAC"
                FCB     0
name_joy        FCC     "JOY"
                FCB     0
name_load       FCC     "LOAD"
                FCB     0
name_cart       FCC     "CART"
                FCB     0
name_dump       FCC     "DUMP"
                FCB     0
name_go         FCC     "GO"
                FCB     0
name_mem        FCC     "MEM"
                FCB     0

help_help       FCC     "HELP       this list"
                FCB     0
help_modes      FCC     "MODES      the display modes, key: next"
                FCB     0
help_colors     FCC     "COLORS     the 16 colours"
                FCB     0
help_beep       FCC     "BEEP       a tone on the buzzer"
                FCB     0
help_dac        FCC     "DAC        sweep on the 6-bit converter"
                FCB     0
help_joy        FCC     "JOY        the joysticks and mouse, live"
                FCB     0
help_load       FCC     "LOAD       load and run a tape program"
                FCB     0
help_cart       FCC     "CART       start the cartridge"
                FCB     0
help_dump       FCC     "DUMP addr  show memory in hexadecimal"
                FCB     0
help_go         FCC     "GO addr    run the code at addr"
                FCB     0
help_mem        FCC     "MEM        the memory map"
                FCB     0

; Runs the command in line_buffer; the handler gets X at its arguments.
execute         LDX     #line_buffer
                JSR     skip_spaces
                TST     ,X
                BEQ     execute_done
                LDU     #commands
execute_try     LDY     ,U
                BEQ     execute_unknown
                PSHS    X
                JSR     match_word
                BEQ     execute_found
                PULS    X
                LEAU    6,U
                BRA     execute_try
execute_found   LEAS    2,S
                JSR     skip_spaces
                JMP     [2,U]
execute_unknown LDY     #text_unknown
                JSR     print_y
execute_word    LDA     ,X+
                BEQ     execute_hint
                CMPA    #' '
                BEQ     execute_hint
                JSR     MON_PUTCHAR
                BRA     execute_word
execute_hint    LDX     #text_try_help
                JSR     MON_PRINT
execute_done    RTS

; Y: text to print (keeps X).
print_y         PSHS    X
                TFR     Y,X
                JSR     MON_PRINT
                PULS    X,PC

; X: input, Y: command name in capitals. Z set when the word at X is that
; name, in any case, and X is then past it.
match_word      LDA     ,Y+
                BEQ     match_end
                LDB     ,X+
                JSR     upper_b
                PSHS    A
                CMPB    ,S+
                BEQ     match_word
                RTS                             ; Z clear
match_end       LDB     ,X
                BEQ     match_yes
                CMPB    #' '
                BEQ     match_yes
                RTS                             ; Z clear: B is neither
match_yes       CLRA
                RTS

upper_b         CMPB    #'a'
                BLO     upper_done
                CMPB    #'z'
                BHI     upper_done
                SUBB    #$20
upper_done      RTS

skip_spaces     LDA     ,X
                CMPA    #' '
                BNE     skip_done
                LEAX    1,X
                BRA     skip_spaces
skip_done       RTS

; X: text; D := its hexadecimal number ($ optional, 1..4 digits, then a space
; or the end). Carry set when there is none.
parse_hex       LDA     ,X
                CMPA    #'$'
                BNE     parse_start
                LEAX    1,X
parse_start     LDD     #0
                PSHS    D
                LDY     #0
parse_digit     LDA     ,X
                JSR     hex_value
                BCS     parse_end
                LEAX    1,X
                LEAY    1,Y
                CMPY    #5
                BEQ     parse_bad
                LDB     #4
parse_shift     LSL     1,S
                ROL     ,S
                DECB
                BNE     parse_shift
                ORA     1,S
                STA     1,S
                BRA     parse_digit
parse_end       CMPY    #0
                BEQ     parse_bad
                LDA     ,X
                BEQ     parse_ok
                CMPA    #' '
                BNE     parse_bad
parse_ok        PULS    D
                ANDCC   #$FE
                RTS
parse_bad       PULS    D
                ORCC    #1
                RTS

; A: character; A := its value 0..15, carry set if not a hexadecimal digit.
hex_value       CMPA    #'0'
                BLO     hex_bad
                CMPA    #'9'
                BLS     hex_decimal
                ANDA    #$DF
                CMPA    #'A'
                BLO     hex_bad
                CMPA    #'F'
                BHI     hex_bad
                SUBA    #'A'-10
                ANDCC   #$FE
                RTS
hex_decimal     SUBA    #'0'
                ANDCC   #$FE
                RTS
hex_bad         ORCC    #1
                RTS

address_needed  LDX     #text_address
                JSR     MON_PRINT
                LDX     #text_address_dump
                JMP     MON_PRINT

; ---------------------------------------------------------------- HELP
cmd_help        LDU     #commands
help_next       LDY     ,U
                BEQ     help_done
                LDX     4,U
                JSR     MON_PRINT
                LDA     #KEY_ENTER
                JSR     MON_PUTCHAR
                LEAU    6,U
                BRA     help_next
help_done       RTS

; ---------------------------------------------------------------- DUMP, GO
cmd_dump        TST     ,X
                BEQ     dump_lines
                JSR     parse_hex
                BCS     address_needed
                STD     dump_next
dump_lines      LDB     #16
dump_line       PSHS    B
                LDD     dump_next
                JSR     MON_HEX4
                LDX     dump_next
                LDB     #8
dump_byte       LDA     #' '
                JSR     MON_PUTCHAR
                LDA     ,X+
                JSR     MON_HEX2
                DECB
                BNE     dump_byte
                LDA     #' '
                JSR     MON_PUTCHAR
                LDX     dump_next
                LDB     #8
dump_char       LDA     ,X+
                CMPA    #$20
                BLO     dump_dot
                CMPA    #$7E
                BLS     dump_put
dump_dot        LDA     #'.'
dump_put        JSR     MON_PUTCHAR
                DECB
                BNE     dump_char
                STX     dump_next
                LDA     #KEY_ENTER
                JSR     MON_PUTCHAR
                PULS    B
                DECB
                BNE     dump_line
                RTS

; The program may leave any mode, palette or plane behind: the prompt comes
; back on a fresh screen, saying where it is.
cmd_go          JSR     parse_hex
                BCS     go_address
                TFR     D,X
                JSR     ,X
                LDD     #text_back
                STD     back_text
                JMP     MON_WARM
go_address      LDX     #text_address
                JSR     MON_PRINT
                LDX     #text_address_go
                JMP     MON_PRINT

; ---------------------------------------------------------------- MEM
cmd_mem         LDX     #text_memory_map
                JSR     MON_PRINT
                LDX     #text_window
                JSR     MON_PRINT
                LDA     WINDOW_BANK
                ANDA    #7
                ADDA    #'0'
                JSR     MON_PUTCHAR
                LDX     #text_frames
                JSR     MON_PRINT
                LDD     frames
                JSR     MON_HEX4
                LDA     #KEY_ENTER
                JMP     MON_PUTCHAR

; ---------------------------------------------------------------- CART
; Z set when the cartridge area starts with the signature.
cart_find       LDX     #CART_BASE
                LDY     #cart_signature
                LDB     #6
cart_compare    LDA     ,X+
                CMPA    ,Y+
                BNE     cart_found
                DECB
                BNE     cart_compare
cart_found      RTS

cmd_cart        JSR     cart_find
                BEQ     cart_run
                LDX     #text_no_cart
                JMP     MON_PRINT

cart_run        LDX     #text_cartridge
                JSR     MON_PRINT
                LDX     #CART_NAME
                LDB     #32
                JSR     print_name
                LDA     #KEY_ENTER
                JSR     MON_PUTCHAR
                JSR     [CART_START]
                JMP     MON_WARM

; X: name, B: at most that many characters; stops at 0, shows only
; printable characters.
print_name      LDA     ,X+
                BEQ     name_done
                CMPA    #$20
                BLO     name_skip
                CMPA    #$7E
                BHI     name_skip
                JSR     MON_PUTCHAR
name_skip       DECB
                BNE     print_name
name_done       RTS

cart_signature  FCC     "MO6BOX"

                INCLUDE "shell_screen.inc"
                INCLUDE "shell_sound.inc"
                INCLUDE "shell_joy.inc"
                INCLUDE "shell_tape.inc"
                INCLUDE "shell_texts.inc"
                END
