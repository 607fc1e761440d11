        NAM     showcase
        TTL     Text routines written the way older sources are
        OPT     L,NOC
* A small text library: it clears a 40-column line buffer, copies a
* message into it upper-cased, and counts its blanks. Every line shape
* the assembler reads from sources of the time appears here once.
LINE    EQU     40
BLANK   EQU     ' 
BUFFER  EQU     $6100
DEBUG   SET     0

* Loads register \2 with \1 unless \1 is zero, which clears it.
LOADR   MACRO   value,reg
        IFEQ    \value
        CLR\reg
        ELSE
        LD\reg  #\value
        ENDIF
        ENDM

* Repeats DECB / BNE: a delay of \1 turns of B, with a local label per call.
PAUSE   MACRO
        LOADR   \1,B
@wait   DECB
        BNE     @wait
        ENDM

        ORG     $6000
        SETDP   $61
* Column 1 holds labels, even ones spelled like operations.
CLEAR   LDX     #BUFFER
        LDA     #BLANK
        LDB     #LINE
1$      STA     0,X+            store and step
        DECB
        BNE     1$
        RTS

COPY    LDX     #BUFFER         *X+ walks the line
        LEAY    MESSAGE,PCR
@next   LDA     ,Y+
        BEQ     @done
        CMPA    #'a
        BLO     @keep
        CMPA    #'z
        BHI     @keep
        SUBA    # 'a-'A         blank after #
@keep   STA     ,X+
        BRA     @next
@done   RTS

COUNT   PSHA                    6800 spellings
        CLRB
        LDX     #BUFFER
.loop   LDAA    ,X+
        CMPA    #' 
        BNE     .skip
        INCB
.skip   CPX     #BUFFER+LINE
        BNE     .loop
        PULA
        RTS

END     PAUSE   3
        PAUSE   0
        IFDEF   TRACE
        ERR     "no tracing in this build"
        ENDIF
        IFNE    DEBUG
        SWI
        ENDIF
        SEC
        RTS

MESSAGE FCC     /Hello, MO6/
        FCB     0
SIZES   FDB     MESSAGE-*,COPY-CLEAR
        FDB     $1000-*             wraps past $FFFF
        FCB     LINE!>1,LINE!.$0F,1!<7,$0F!+$30,$FF!X$0F
        END     CLEAR
