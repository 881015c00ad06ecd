// The scenario file of a scenario run.
#pragma once

#include <string>
#include <vector>

struct TScenarioState {
  std::vector<std::string> BriefingLines;     // shown in the briefing box
  std::vector<std::string> RestrictionTexts;  // speed restrictions, below the briefing
};

extern TScenarioState Scenario;

void ResetScenarioState();
void LoadScenario();
