#include "locos/vl82/vl82_netlist.h"

// Until the VL82's netlist is built the load registers no elements and no sheets.
void Vl82BuildCircuit() {}
void Vl82AddSchemePages() {}
