// The headlight's level as the models' steps set it (simulation thread).
#pragma once

// Lit: the lamp is fed; Dimmed: through its dimming feed. Full by the square of section 1's battery
// voltage over 56 V, a quarter of that dimmed, 0 unlit. Each model says from its own elements
// which it is and stores the level once, so a frame never sees a level between.
double HeadlightLevel(bool Lit, bool Dimmed);
