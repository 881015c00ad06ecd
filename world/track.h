// The two tracks of a route and the one operation that places anything on them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Caps on one segment, far beyond any real railway: its length in metres, and its rise per metre
// along the ground (1.0 is 45 degrees; the steepest rack railways climb about half that).
inline constexpr double MaxSegmentLength = 100'000.0;
inline constexpr double MaxSegmentGrade = 1.0;

// Reads RouteDir + "\route1.trk" into Track1 and RouteDir + "\route2.trk" into Track2, one
// segment per line. A line that cannot be read (a coordinate that is no number, not finite or
// beyond single precision included) becomes an empty segment in its place (so the numbering of the
// lines holds) and a load error naming the file and the line; segments shorter than 1 mm along the
// ground, longer than MaxSegmentLength or steeper than MaxSegmentGrade are kept out of the chain
// the same way, their neighbours joined around them and their own links cleared, so no move
// enters them (their end is put on their start, so a point on one stays). A link that closes a ring of segments is a load error and ends the track there. A
// missing, unreadable, oversized or empty file is a load error naming it.
void LoadTracks(std::string_view RouteDir);

// A real number of a route file stored as single: nullopt for text that is no number, not finite
// or beyond single precision (it would become an infinity).
std::optional<float> ParseSingle(std::string_view Text);

// Moves the point (X, Y, Z) on segment SegIndex by Distance metres along the track (positive
// towards Next), updating SegIndex to the segment where it ends. Distance is measured along the
// ground inside a segment and across its ends alike, so a move forwards never ends behind where it
// began, nor a move backwards ahead; the height follows by the segment's rise over its length. Route 1 walks track 1 and Route
// 2 track 2, Crossover 1 the other one. Heading (degrees, 0 along +X, 90 along +Y) and Pitch
// (radians) become those of the segment where the move began; Route 2 turns them round.
// At the end of a track, or on a segment that is not part of it, the point does not move.
// A move crosses at most as many segments as the track has; false when it was cut there (a chain
// the loader let through that never ends), true otherwise.
bool MoveAlongTrack(double& X, double& Y, double& Z, double Distance, double& Heading,
                    double& Pitch, int32_t& SegIndex, uint8_t Route, uint8_t Crossover);

// True when segment SegIndex of the track that Route and Crossover select is part of the chain:
// a point put on it can move. Lines left out by the loader and indexes outside the track are not.
bool SegmentCarries(int32_t SegIndex, uint8_t Route, uint8_t Crossover);

// The ground distance from (X, Y) on segment SegIndex to the segment's end in the direction of
// Distance's sign (its start for a negative one), as MoveAlongTrack measures it; 0 on a segment
// that is not part of the track. Walks in fixed steps use it to cross a long segment at once.
double GroundLeftOnSegment(double X, double Y, int32_t SegIndex, double Distance, uint8_t Route,
                           uint8_t Crossover);
