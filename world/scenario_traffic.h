// The scenario's traffic and random events, once a second.
#pragma once

void StepScenarioTraffic();
