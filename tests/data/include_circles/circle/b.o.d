b.o: ../tree/src/ui/b.cpp ../tree/src/ui/b.h \
 ../tree/src/app/a.h
