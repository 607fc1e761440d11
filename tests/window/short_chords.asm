* The monitor program of short_chords_test.sh: counts the soft resets it
* goes through and the keys it sees, so that the test can tell an Alt+R
* that reset the machine from one whose R reached it. At $2001 the resets,
* at $2002 the keys seen down (each counted once until let go), at $2003
* the key number of the first; key 0 (N) ends the count and stores $42 at
* $2000, the test's --exit-on. The border changes colour at every reset
* and every key, for the test to wait on.
PORTA   EQU     $A7C0
PORTB   EQU     $A7C1
CRA     EQU     $A7C2
PALDATA EQU     $A7DA
PALPTR  EQU     $A7DB
SYSREG  EQU     $A7DD
CRB     EQU     $A7C3
DONE    EQU     $2000
RESETS  EQU     $2001
KEYS    EQU     $2002
FIRST   EQU     $2003
MARK    EQU     $2010

        ORG     $F000
reset   LDS     #$8000
        LDD     MARK            counted before: the memory is ours
        CMPD    #$A55A
        BEQ     again
        LDD     #$A55A
        STD     MARK
        CLR     DONE
        CLR     RESETS
        CLR     KEYS
        LDA     #$FF
        STA     FIRST
        BRA     ports
again   INC     RESETS
ports   LDA     #$04
        STA     CRA             port A data register
        LDA     #$20            bit 5 keeps monitor bank 0 as the system
        STA     PORTA           register is written
        CLR     PALPTR          colours 0..2: black, red, green
        LDX     #colours
        LDB     #6
palette LDA     ,X+
        STA     PALDATA
        DECB
        BNE     palette
        BSR     show
        LDX     #0
        CLR     CRB             port B: its direction register
        LDA     #$7E            the key number lines out
        STA     PORTB
        LDA     #$04
        STA     CRB

scan    BSR     churn
        CLRB
next    STB     PORTB
        LDA     PORTB
        BPL     down            bit 7 is 0 while the key is down
        ADDB    #2
        CMPB    #$80
        BNE     next
        BRA     scan

down    TSTB
        BEQ     finish
        INC     KEYS
        BSR     show
        LDA     FIRST
        CMPA    #$FF
        BNE     held
        LSRB
        STB     FIRST
        ASLB
held    LDA     PORTB
        BPL     held
        BRA     scan

* The border: red or green by whether resets and keys add up to an even or
* an odd number.
show    LDA     RESETS
        ADDA    KEYS
        ANDA    #1
        INCA
        STA     SYSREG
        RTS

* A picture that changes in every row at every frame, so that the window's
* present takes its full time while keys come.
churn   LDY     #20
churn1  INC     ,X
        LEAX    400,X
        CMPX    #$1F40
        BLO     churn2
        LEAX    -$1F3F,X
        CMPX    #400
        BLO     churn2
        LDX     #0
churn2  LEAY    -1,Y
        BNE     churn1
        RTS

finish  LDA     #$42
        STA     DONE
stay    BRA     stay

colours FCB     $00,$00,$0F,$00,$F0,$00

        ORG     $FFFE
        FDB     reset
        END     reset
