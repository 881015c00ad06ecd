// The placed objects near a point of the ground, found through squares of ground instead of a walk
// over every object of the route (a route has thousands; a frame draws the hundred or so in reach).
#pragma once

#include <cstddef>

// Calls Visit(i) for each placed object i that lies less than Limit metres across the ground from
// (X, Y), in index order, as a walk over the whole table would: only the objects there at the call
// (what Visit appends waits for the next look), none when Limit is not above 0.
void ForObjectsWithin(double X, double Y, double Limit, void (*Visit)(size_t Index));
