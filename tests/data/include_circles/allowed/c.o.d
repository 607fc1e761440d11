c.o: ../tree/src/machine/cpu/c.cpp ../tree/src/machine/memory/m.h
