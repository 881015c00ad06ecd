// The world of a run: the two tracks, the object kinds and placed objects, and the instructor
// events' states that the world reacts to. Filled once by the init procedure (the scenario and the
// instructor's effects add objects later) and read by everything that moves or draws.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/shared_value.h"
#include "base/table.h"

// One straight piece of track.
struct TTrackSegment {
  float X1 = 0, Y1 = 0, Z1 = 0;  // start point, metres; Z is the height
  float X2 = 0, Y2 = 0, Z2 = 0;  // end point
  int32_t Next = 0;              // following segment of the same track; -2 = end of track
  int32_t Prev = 0;              // preceding segment; -1 = start of track
  uint8_t SpeedLimit = 0;        // km/h, 0 = none; set by the scenario, read on track 1 only
  std::string Radius;            // curve and crossover mark, at most 5 characters
  uint8_t CatenaryType = 0;      // 1 and 25 AC, 3 DC
  int32_t Coordinate = 0;        // line coordinate, 0 when the file gives none
};

inline constexpr int32_t TrackStart = -1;  // Prev of a first segment
inline constexpr int32_t TrackEnd = -2;    // Next of a last segment

// A kind of world object: a name bound to a model and its textures.
struct TObjectType {
  std::string Name;          // compared whole and case-sensitively
  int32_t Model = 0;         // engine handle; 0 = none
  int32_t Texture = 0;       // day texture; 0 = none
  int32_t NightTexture = 0;  // used at night when above 0
};

// How the drawing treats a placed object, found from its name once, on its first draw: the names
// whose model or frame follows events, switches and counters, and those that carry inscriptions.
enum class TObjectRole : uint8_t {
  Unresolved,
  Plain,
  UkazPonab,      // "ukaz_ponab"
  Track1Minus2,   // "1track1-2"
  Track1Plus2,    // "1track1+2"
  Track2Minus1,   // "1track2-1"
  Track2Plus1,    // "1track2+1"
  Track2Minus2,   // "2track2-2"
  Track2Plus2,    // "2track2+2"
  SignalistStop,  // "signalistStop"
  Ks2,            // "ks2"
  Puteec,         // "puteec"
  Road100,        // "road100"
  RoadCross,      // "road_cross"
  PlateBlue,      // "plate_blue": a plain object with an inscription
  Stolbik,        // "stolbik"
  Piket,          // "piket"
};

// A placed world object.
struct TWorldObject {
  std::string Name;                  // kind name, at most 20 characters
  float X = 0, Y = 0, Z = 0;         // metres, Z up
  float RotX = 0, RotY = 0, RotZ = 0;  // degrees, applied about Z, then X, then Y
  std::string Tag;                   // inscription, at most 5 characters
  int16_t Model = 0;                 // 0 = not resolved, or missing
  int16_t Texture = 0;               // 0 = not resolved, or none
  int16_t NightTexture = 0;          // 0 = none
  // How many kinds there were when Model and Texture were last looked up by the kind's name (-1:
  // never): a 0 left is kept as missing until more kinds come (the scenario's), not looked up
  // every frame; the kind's load error was written when it was first found missing.
  int32_t KindsLookedUp = -1;
  TObjectRole Role = TObjectRole::Unresolved;
};

// An instructor event: two hot keys (Windows virtual-key codes) and a state read by number
// everywhere: 0 off, 1 on; readers may store other values once they have acted.
struct TInstructorEvent {
  uint8_t Key1 = 0;
  uint8_t Key2 = 0;
  TShared<int8_t> State = 0;  // written by the instructor's keys, read and reset by the stages
  std::string Name;  // at most 20 characters
};

struct TWorldState {
  TTable<TTrackSegment> Track1;  // route1.trk
  TTable<TTrackSegment> Track2;  // route2.trk; segment i lies beside segment i of track 1
  // 1 while the own train runs on the other track than its route.
  uint8_t TrackCrossover = 0;

  TTable<TObjectType> ObjectTypes;         // traffic kinds, then the route's, then the scenario's
  std::vector<TWorldObject> WorldObjects;  // indexed from 0, no zero record
  // The placed objects by square of ground, for the frame's look for those near the train
  // (world/object_index.h keeps it). Objects are appended and never moved across the ground (an
  // object placed and taken back goes in the same call), so the index takes in what was appended
  // since its last look. Reset with the world; ClearWorldObjects empties both.
  struct TObjectIndex {
    size_t Indexed = 0;  // objects 0..Indexed-1 are in Cells
    std::unordered_map<uint64_t, std::vector<uint32_t>> Cells;
    // The objects in the squares the last look covered, in table order; kept while the look
    // covers the same squares and nothing was appended (the train crosses a square in seconds).
    bool NearValid = false;
    int64_t NearX0 = 0, NearX1 = 0, NearY0 = 0, NearY1 = 0;
    std::vector<uint32_t> Near;
  } ObjectIndex;
  // Kind names already reported as having no model: the load-error list gets each missing one
  // once, however many objects, cars or signals name it (looked up without a copy of the name).
  std::set<std::string, std::less<>> MissingKinds;
  // The kinds the drawing names itself (a signal's plate; the sparks and the blue plates'
  // "flashing"), looked up as objects' kinds are and kept, a missing model as 0.
  struct TNamedKind {
    int32_t KindsLookedUp = -1;
    int32_t Model = 0, Texture = 0;
  };
  TNamedKind PlateKind, FlashingKind;

  // Where AddStaticObject or AddTracksideObject put its last object, before the side offset.
  int32_t LastPlacedSegment = 0;
  double LastPlacedX = 0.0;
  double LastPlacedY = 0.0;

  TTable<TInstructorEvent> InstructorEvents;
  // What the instructor's placing events have put ahead that the head has not reached yet: the
  // event's number and the train's odometer (`Train.Distance`) at the farthest object it placed.
  // The event itself is off again once placed; F9 lists these by the event's name, so the
  // instructor sees what was set until the train is there. Engine thread only (placed while the
  // world is drawn, dropped by the process tick, read by the overlay).
  struct TPlacedAhead {
    int32_t Event = 0;
    double ReachedAt = 0.0;
  };
  std::vector<TPlacedAhead> PlacedAhead;

  // The contact wire under the train, kV: 29.0 on AC sections, 3.0 on DC. The catenary type
  // sets it (stage A); the instructor moves it up and down through a stage-A request.
  TShared<double> ContactVoltage = 0.0;
  TShared<int32_t> Night = 0;  // 1 from 22:00 to 5:59, set by stage A
  // Fog: the far distance drawn (m) follows the target 2 m per tick; 2000 is clear. The targets
  // are stage A's (the scenario's weather); the instructor's keys change them through stage-A
  // requests, and the process tick reads them.
  double FogDistance = 2000.0;
  TShared<double> FogTarget = 2000.0;
  TShared<int16_t> RainTarget = 0;  // the rain level on screen moves towards it
  // Set by the scenario: the instructor's Delete key does not clear the faults.
  uint8_t NoTroubleReset = 0;
  // The cab-signal code the own train receives: 0 none, 1 red-yellow, 2 yellow, 3 green. The
  // instructor forces it; a failing receiver supply and an accident clear it.
  TShared<int32_t> AlsnCode = 0;
};

extern TWorldState World;

// Back to an empty world, as before the init procedure.
void ResetWorldState();

// No placed objects, and an empty index of them.
void ClearWorldObjects();
