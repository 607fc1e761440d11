escape.o: ../tree/src/machine/cpu/escape.cpp \
 ../tree/src/machine/cpu/../../app/host.h
