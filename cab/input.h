// The cab's keyboard and mouse, polled every process tick.
#pragma once

void ProcessInput();
