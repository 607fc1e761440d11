; asm6809: blanks inside expressions, the shortest indexed form,
; forward references as short as they can be, undefined names false
; in conditions, anonymous labels ! < >.
        org     $6400
buffer  fcc     "a\tb"
size    equ     2 * 3
        if      undefined_flag
        fcb     $FF
        endif
        ldx     #buffer + 1
        lda     0,x
!       deca
        bne     <
        ldb     #size + 1
        bra     >
        nop
!       leay    buffer,pc
        leax    table,pc
        rts
table   fcb     1
