/* An engine library that lacks its version export. */
void StartEngine(void) {}
