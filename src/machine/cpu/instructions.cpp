#include "cpu/instructions.h"

void install_instructions()
{
    install_data_8bit();
    install_data_16bit();
    install_control();
    install_system();
}
