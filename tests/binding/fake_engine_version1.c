/* An engine library of the old version 1. */
#include <stdio.h>
unsigned char DLL_ver(void) { return 1; }
void StartEngine(void) { puts("StartEngine"); }
