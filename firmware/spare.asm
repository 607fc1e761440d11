; The ROM banks the free firmware does not use (b128.bin, extramon.bin and
; b01.bin). They are seen only when a program selects them in the cartridge
; area; they hold this line and 0xFF.

                ORG     $0000
                FCC     "mo6box free firmware: spare ROM bank"
                FCB     0
                END
