gone.o: ../tree/src/app/moved_away.cpp ../tree/src/ui/b.h
