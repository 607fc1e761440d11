a.o: ../tree/src/app/a.cpp \
 ../tree/src/app/a.h ../tree/src/ui/b.h \
 /usr/include/stdio.h
