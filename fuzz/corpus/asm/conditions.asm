m MACRO a,b
 IFEQ \a
@l NOP
 BRA @l
 ELSE
 FCB \b,\0,' 
l\@ FDB $1000-*
 ENDIF
 ENDM
 ORG $F000
x m 0
 m 1,2
 IFDEF x
 OPT LTR
 FCB 1+2*3!<1
 ENDC
1$ CPX #1$
 END x
