// Stand-ins for the console's frame exchange until the console lands: the apparatus step calls them.
#include "locos/vl82/vl82_console.h"

void Vl82ConsoleSend() {}
void Vl82ConsoleReceive() {}
