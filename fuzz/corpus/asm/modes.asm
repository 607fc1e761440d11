        ORG $2000
        SETDP $20
a       EQU $2010
b       = a+2*3
start:  LDA #$12
        LDD #b
        LDA <a
        LDA >a
        LDA a
        LDA 5,X
        LDA <<0,Y
        LDA <1,U
        LDA >1,S
        LDA [,X++]
        LDA [$1234]
        LDA A,X
        LDA D,Y
        LEAX start,PCR
        LEAY -3,PC
        PSHS A,B,X,Y,U,PC
        PULU S,D,CC,DP
        TFR X,Y
        EXG A,B
        BNE start
        LBEQ start
        CWAI #$EF
        FCB 1,"ab",'c
        FDB start,-1
        FCC /text/,0
        FILL $FF,4
        RMB 2
        END start
