; A 6809 self-test of the arithmetic flags, as a signed cartridge that the
; free firmware starts at reset. Each check loads a register and CC, runs
; one instruction and compares the result and the flags with the MC6809
; data sheet's; the last three check what SWI2, SWI3 and SYNC do. The outcome is left in memory:
;   $2400  $A5 every check passed, $EE one failed
;   $2401  number of the failing check (from 1), or of checks passed
; and a failing check also stores, to the unhandled I/O addresses
; $A7D0..$A7D3 (so that they appear in Spy.txt), its number, the result's
; low byte, the CC it got and the CC the data sheet gives.
; Assembled with -D BROKEN=0; BROKEN=1 plants one wrong expectation, so
; that the run can be seen to fail.

                INCLUDE "hardware.inc"

H               EQU     $20
N               EQU     $08
Z               EQU     $04
V               EQU     $02
C               EQU     $01
E               EQU     $80
MASKED          EQU     $50             ; I and F: no interrupt during a check
STATUS          EQU     $A7E7           ; bit 7: in the picture, bit 5: in a line

RESULT          EQU     PROGRAM_RAM
CHECK           EQU     PROGRAM_RAM+1
GOT_WORD        EQU     PROGRAM_RAM+2   ; 2 bytes: a 16-bit result
FRAME           EQU     PROGRAM_RAM+4   ; 12 bytes: the frame a call must stack
SAVED_S         EQU     PROGRAM_RAM+16  ; 2 bytes
CALL_STACK      EQU     PROGRAM_RAM+$100 ; S during a call: its frame lies below
PASSED          EQU     $A5
FAILED          EQU     $EE
SPY             EQU     $A7D0

                ORG     CART_BASE
                FCC     "MO6BOX"
                FDB     start
                FCC     "6809 flag self-test"
                FCB     0

start           CLR     RESULT
                CLR     CHECK
                LDX     #bytes
byte_check      LDB     ,X
                CMPB    #$FF
                BEQ     words
                INC     CHECK
                ASLB
                LDY     #byte_ops
                LDY     B,Y
                LDB     3,X
                ORB     #MASKED
                PSHS    B
                LDA     1,X
                PULS    CC              ; CC as the check wants it, then straight into the op
                JSR     ,Y              ; A: the result, B: CC after it
                CMPA    4,X
                BNE     byte_failed
                PSHS    B
                LDB     ,X
                LDY     #byte_masks
                LDB     B,Y
                ANDB    ,S+
                CMPB    5,X
                BNE     byte_failed
                LEAX    6,X
                BRA     byte_check

byte_failed     LDY     #byte_masks
                PSHS    B
                LDB     ,X
                LDB     B,Y
                ANDB    ,S+
                LDY     5,X             ; Y high byte: the expected CC
                BRA     failed

words           LDX     #word_checks
word_check      LDB     ,X
                CMPB    #$FF
                BEQ     interrupts
                INC     CHECK
                ASLB
                LDU     #word_ops
                LDU     B,U
                TFR     X,Y
                LDB     1,Y
                ORB     #MASKED
                PSHS    B
                LDD     2,Y
                LDX     2,Y
                PULS    CC
                JSR     ,U              ; GOT_WORD: the result, B: CC after it
                TFR     Y,X
                ANDB    #H|N|Z|V|C
                LDA     GOT_WORD+1
                LDU     GOT_WORD
                CMPU    6,X
                BNE     word_failed
                CMPB    8,X
                BNE     word_failed
                LEAX    9,X
                BRA     word_check

word_failed     LDY     8,X
failed          STB     SPY+2
                STA     SPY+1
                TFR     Y,D
                STA     SPY+3
                LDA     CHECK
                STA     SPY
                LDA     #FAILED
                STA     RESULT
                BRA     *

passed          LDA     #PASSED
                STA     RESULT
                BRA     *

; ---------------------------------------------------------- SWI2, SWI3, SYNC
; SWI2 and SWI3 stack the whole state with E set and leave I and F as they
; were. The free firmware's vectors for them return at once (RTI), so the
; frame they left below S is read back: CC with E, A, B, DP, X, Y, U and the
; return address. SYNC with the frame interrupt masked waits until it comes,
; after the picture, and goes on without taking it: the status register
; read next shows neither the picture's bit nor a line's.
interrupts      INC     CHECK
                LDX     #after_swi2
                BSR     expect_frame
                STS     SAVED_S
                LDS     #CALL_STACK
                LDX     #$1234
                LDY     #$5678
                LDU     #$9ABC
                LDD     #$4321
                ORCC    #MASKED
                ANDCC   #MASKED
                ORCC    #N|C
                SWI2
after_swi2      LDS     SAVED_S
                BSR     check_frame
                INC     CHECK
                LDX     #after_swi3
                BSR     expect_frame
                STS     SAVED_S
                LDS     #CALL_STACK
                LDX     #$1234
                LDY     #$5678
                LDU     #$9ABC
                LDD     #$4321
                ORCC    #MASKED
                ANDCC   #MASKED
                ORCC    #N|C
                SWI3
after_swi3      LDS     SAVED_S
                BSR     check_frame
                INC     CHECK
                ORCC    #MASKED
picture         LDA     STATUS
                BPL     picture
                SYNC
                LDA     STATUS
                BITA    #$A0
                LBEQ    passed
                LDB     #0
                LDY     #0
                LBRA    failed

; X: the return address the frame must hold.
expect_frame    STX     FRAME+10
                LDA     #E|MASKED|N|C
                STA     FRAME
                LDD     #$4321
                STD     FRAME+1
                TFR     DP,A
                STA     FRAME+3
                LDD     #$1234
                STD     FRAME+4
                LDD     #$5678
                STD     FRAME+6
                LDD     #$9ABC
                STD     FRAME+8
                RTS

; The 12 bytes below CALL_STACK against FRAME; a difference fails with the
; byte got in A and the one expected in Y's high byte.
check_frame     LDX     #CALL_STACK-12
                LDY     #FRAME
                LDB     #12
compare_frame   LDA     ,X+
                CMPA    ,Y+
                BNE     frame_failed
                DECB
                BNE     compare_frame
                RTS
frame_failed    PSHS    A
                LDA     -1,Y
                CLRB
                TFR     D,Y
                PULS    A
                LBRA    failed

; ---------------------------------------------------------------- 8-bit
; Entered with A and CC set; leave the result in A and CC in B.
op_nega         NEGA
                TFR     CC,B
                RTS
op_suba         SUBA    2,X
                TFR     CC,B
                RTS
op_sbca         SBCA    2,X
                TFR     CC,B
                RTS
op_cmpa         CMPA    2,X
                TFR     CC,B
                RTS
op_adca         ADCA    2,X
                TFR     CC,B
                RTS
op_daa          DAA
                TFR     CC,B
                RTS

K_NEGA           EQU     0
K_SUBA           EQU     1
K_SBCA           EQU     2
K_CMPA           EQU     3
K_ADCA           EQU     4
K_DAA            EQU     5
byte_ops        FDB     op_nega,op_suba,op_sbca,op_cmpa,op_adca,op_daa
; The flags each operation defines: the data sheet leaves V of DAA undefined.
byte_masks      FCB     H|N|Z|V|C,H|N|Z|V|C,H|N|Z|V|C,H|N|Z|V|C,H|N|Z|V|C,H|N|Z|C

; Operation, R, M, CC before, result, CC after. H must come through every
; operation but ADC unchanged. V of a subtraction: R and M of opposite
; signs and the result's sign not R's; of NEG: M = $80 alone. H of ADC:
; the carry out of bit 3 of R + M + C. DAA adds 6 when H is set or the low
; digit is above 9, $60 when C is set or A is above $99, and keeps C set.
bytes           FCB     K_NEGA,$00,0,0,$00,Z
                FCB     K_NEGA,$01,0,0,$FF,N|C
                FCB     K_NEGA,$7F,0,C,$81,N|C
                FCB     K_NEGA,$80,0,0,$80,(N|V|C)^(BROKEN*V)
                FCB     K_NEGA,$80,0,H|C,$80,H|N|V|C
                FCB     K_NEGA,$FF,0,0,$01,C
                FCB     K_SUBA,$00,$00,C,$00,Z
                FCB     K_SUBA,$00,$01,0,$FF,N|C
                FCB     K_SUBA,$00,$80,0,$80,N|V|C
                FCB     K_SUBA,$7F,$80,H,$FF,H|N|V|C
                FCB     K_SUBA,$7F,$FF,0,$80,N|V|C
                FCB     K_SUBA,$80,$7F,C,$01,V
                FCB     K_SUBA,$80,$80,0,$00,Z
                FCB     K_SUBA,$FF,$7F,0,$80,N
                FCB     K_SUBA,$FF,$80,0,$7F,0
                FCB     K_SBCA,$00,$00,0,$00,Z
                FCB     K_SBCA,$00,$00,C,$FF,N|C
                FCB     K_SBCA,$80,$00,C,$7F,V
                FCB     K_SBCA,$00,$80,C,$7F,C
                FCB     K_SBCA,$00,$FF,C,$00,Z|C
                FCB     K_SBCA,$7F,$80,C,$FE,N|V|C
                FCB     K_SBCA,$80,$7F,C,$00,Z|V
                FCB     K_SBCA,$FF,$7F,C,$7F,V
                FCB     K_SBCA,$FF,$80,H|C,$7E,H
                FCB     K_CMPA,$00,$01,0,$00,N|C
                FCB     K_CMPA,$00,$80,0,$00,N|V|C
                FCB     K_CMPA,$7F,$80,0,$7F,N|V|C
                FCB     K_CMPA,$80,$01,0,$80,V
                FCB     K_CMPA,$80,$80,H,$80,H|Z
                FCB     K_CMPA,$FF,$80,C,$FF,0
                FCB     K_ADCA,$00,$0F,0,$0F,0
                FCB     K_ADCA,$00,$0F,C,$10,H
                FCB     K_ADCA,$0F,$0F,C,$1F,H
                FCB     K_ADCA,$01,$0E,C,$10,H
                FCB     K_ADCA,$00,$0E,H|C,$0F,0
                FCB     K_ADCA,$7F,$00,C,$80,H|N|V
                FCB     K_ADCA,$80,$7F,C,$00,H|Z|C
                FCB     K_ADCA,$80,$80,0,$00,Z|V|C
                FCB     K_ADCA,$FF,$FF,C,$FF,H|N|C
                FCB     K_DAA,$00,0,0,$00,Z
                FCB     K_DAA,$0A,0,0,$10,0
                FCB     K_DAA,$7F,0,0,$85,N
                FCB     K_DAA,$99,0,0,$99,N
                FCB     K_DAA,$9A,0,0,$00,Z|C
                FCB     K_DAA,$A0,0,0,$00,Z|C
                FCB     K_DAA,$FF,0,0,$65,C
                FCB     K_DAA,$00,0,H,$06,H
                FCB     K_DAA,$94,0,H,$9A,H|N
                FCB     K_DAA,$00,0,C,$60,C
                FCB     K_DAA,$9D,0,C,$03,C
                FCB     K_DAA,$99,0,H|C,$FF,H|N|C
                FCB     K_DAA,$40,0,H|C,$A6,H|N|C
                FCB     $FF

; ---------------------------------------------------------------- 16-bit
; Entered with D = X = R, CC set and Y at the check; leave the result in
; GOT_WORD and CC in B.
op_subd         SUBD    4,Y
                PSHS    CC
                STD     GOT_WORD
                PULS    B
                RTS
op_cmpd         CMPD    4,Y
                PSHS    CC
                STD     GOT_WORD
                PULS    B
                RTS
op_cmpx         CMPX    4,Y
                PSHS    CC
                STX     GOT_WORD
                PULS    B
                RTS

K_SUBD           EQU     0
K_CMPD           EQU     1
K_CMPX           EQU     2
word_ops        FDB     op_subd,op_cmpd,op_cmpx

; Operation, CC before, R, M, result, CC after: V on bit 15 as on bit 7.
word_checks     FCB     K_SUBD,0
                FDB     $0000,$8000,$8000
                FCB     N|V|C
                FCB     K_SUBD,0
                FDB     $8000,$8000,$0000
                FCB     Z
                FCB     K_SUBD,H
                FDB     $FFFF,$8000,$7FFF
                FCB     H
                FCB     K_SUBD,C
                FDB     $8000,$0001,$7FFF
                FCB     V
                FCB     K_CMPD,0
                FDB     $0000,$8000,$0000
                FCB     N|V|C
                FCB     K_CMPD,0
                FDB     $7FFF,$FFFF,$7FFF
                FCB     N|V|C
                FCB     K_CMPD,C
                FDB     $8000,$8000,$8000
                FCB     Z
                FCB     K_CMPX,0
                FDB     $8000,$7FFF,$8000
                FCB     V
                FCB     K_CMPX,H
                FDB     $0000,$0001,$0000
                FCB     H|N|C
                FCB     K_CMPX,0
                FDB     $FFFF,$8000,$FFFF
                FCB     0
                FCB     $FF

                END
