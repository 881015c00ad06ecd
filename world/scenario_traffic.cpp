#include "world/scenario_traffic.h"

// No scenario traffic runs until it is built.
void StepScenarioTraffic() {}
