#include "ui/menus.h"

void main_menu() {}
void options_menu() {}
