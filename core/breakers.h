// Breakers, heated machines and fires.
#pragma once

// Once a second (stage A): machines heat, cool and catch fire.
void StepFires();
