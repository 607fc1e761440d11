m.o: ../tree/src/machine/memory/m.cpp ../tree/src/machine/cpu/c.h
../tree/src/machine/cpu/c.h:
