// The two tracks of a route and the one operation that places anything on them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Reads RouteDir + "\route1.trk" into Track1 and RouteDir + "\route2.trk" into Track2, one
// segment per line. A line that cannot be read (a coordinate that is no number, not finite or
// beyond single precision included) becomes an empty segment in its place (so the numbering of the
// lines holds) and a load error naming the file and the line; segments shorter than 1 mm along the
// ground are kept out of the chain the same way, their neighbours joined around them. A link that
// closes a ring of segments is a load error and ends the track there.
void LoadTracks(std::string_view RouteDir);

// A real number of a route file stored as single: nullopt for text that is no number, not finite
// or beyond single precision (it would become an infinity).
std::optional<float> ParseSingle(std::string_view Text);

// Moves the point (X, Y, Z) on segment SegIndex by Distance metres along the track (positive
// towards Next), updating SegIndex to the segment where it ends. Route 1 walks track 1 and Route
// 2 track 2, Crossover 1 the other one. Heading (degrees, 0 along +X, 90 along +Y) and Pitch
// (radians) become those of the segment where the move began; Route 2 turns them round.
// At the end of a track, or on a segment that is not part of it, the point does not move.
void MoveAlongTrack(double& X, double& Y, double& Z, double Distance, double& Heading,
                    double& Pitch, int32_t& SegIndex, uint8_t Route, uint8_t Crossover);
