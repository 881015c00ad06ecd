#include "world/scenario.h"

TScenarioState Scenario;

void ResetScenarioState() { Scenario = TScenarioState{}; }

// Scenario files are read by their own loader; until then a scenario run starts like a free run.
void LoadScenario() {}
