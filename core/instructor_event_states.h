// The instructor events as the simulation reads them: their numbers and their states. The events
// themselves (their registration, keys and effects) are the world's; the
// physics, the stages and the drawing only read an event's state by its number.
#pragma once

#include <cstdint>

#include "core/world_state.h"

// Numbers of the instructor events that the program reads by number (state 1 = on).
inline constexpr int32_t EventStrelka = 1;            // "strelka": the train takes the crossover
inline constexpr int32_t EventVoltageDown = 5;        // "V_KS_down": contact-wire voltage lower
inline constexpr int32_t EventVoltageUp = 6;          // "V_KS_up": contact-wire voltage higher
inline constexpr int32_t EventNoSignal = 16;          // 16..19: the forced signal aspects
inline constexpr int32_t EventEpk = 20;               // "epk": the safety device drops its hold
inline constexpr int32_t EventNoCode = 21;            // 21..24: the forced cab-signal codes 0..3
inline constexpr int32_t EventKranOverPressure = 25;  // "kran_over_pressure": the brake valve overcharges
inline constexpr int32_t EventSlowLeak = 26;          // "kran_slow_down_p": slow brake-pipe leak
inline constexpr int32_t EventQuickLeak = 27;         // "kran_quick_down_p": fast brake-pipe leak
inline constexpr int32_t EventBrakeRelease = 28;      // "brake_release": the cars' brakes released
inline constexpr int32_t EventEptDown = 29;           // "ept_down": electro-pneumatic brake off
inline constexpr int32_t EventBrakeWags = 30;         // "brake_wags": the cars' brakes drag
inline constexpr int32_t EventEndCock = 31;           // "konc_kran": end cock closed
inline constexpr int32_t EventLowBrakePressure = 32;  // "low_brake_pressure": weak car brakes
inline constexpr int32_t EventFogLess = 33;           // "fog-"
inline constexpr int32_t EventFogMore = 34;           // "fog+"
inline constexpr int32_t EventAdhesion = 35;          // "adhesion": poor rail adhesion
inline constexpr int32_t EventPitchUp = 36;           // "tolk_nz": a jolt of the track
inline constexpr int32_t EventPitchDown = 37;         // "tolk_vp"
inline constexpr int32_t EventTurn = 38;              // "bok_tolk": a sideways jolt
inline constexpr int32_t EventPetarda = 47;           // detonator on the rail
inline constexpr int32_t EventPolzun = 52;            // wheel flat
inline constexpr int32_t EventPrivodSkor = 53;        // speedometer drive failed
inline constexpr int32_t EventTrainSparks = 60;       // "poezd_iskren"
inline constexpr int32_t EventRainLess = 61;          // "rain -"
inline constexpr int32_t EventRainMore = 62;          // "rain +"
inline constexpr int32_t EventPantograph1Burn = 63;   // the pantograph of the head section wears through
inline constexpr int32_t EventPantograph2Burn = 64;   // the same, the last section's

// The state of event Number; an unknown number reaches the table's zero record.
inline TShared<int8_t>& InstructorEventState(int32_t Number) {
  return World.InstructorEvents[Number].State;
}
