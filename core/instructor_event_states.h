// The instructor events as the simulation reads them: their numbers and their states. The events
// themselves (their registration, keys and effects) are the world's; the
// physics, the stages and the drawing only read an event's state by its number.
#pragma once

#include <cstdint>

#include "core/world_state.h"

// The instructor events by number, one name each (state 1 = on unless said otherwise). The number
// is the event's place in the registration order (world/instructor_events.cpp), the same in the
// scenario files' troubles by place.
inline constexpr int32_t EventStrelka = 1;            // "strelka": the train takes the crossover
inline constexpr int32_t EventKsRock = 2;             // "ks_rock": the contact wire sways
inline constexpr int32_t EventRail1500 = 3;           // "rail_1500": a broken rail 1500 m ahead
inline constexpr int32_t EventRail750 = 4;            // "rail_750": a broken rail 750 m ahead
inline constexpr int32_t EventVoltageDown = 5;        // "V_KS_down": contact-wire voltage lower
inline constexpr int32_t EventVoltageUp = 6;          // "V_KS_up": contact-wire voltage higher
inline constexpr int32_t EventAvto = 7;               // "avto": a car on the level crossing
inline constexpr int32_t EventHuman = 8;              // "human": a track worker on the line ahead
inline constexpr int32_t EventPuteec = 9;             // "puteec": two track workers beside the line
inline constexpr int32_t EventWagon1500 = 10;         // "wagon_1500": a car on the line 1500 m ahead
inline constexpr int32_t EventWagon750 = 11;          // "wagon_750": a car on the line 750 m ahead
inline constexpr int32_t EventYellowBoard = 12;       // "yellow_board": a slow-down board
inline constexpr int32_t EventNachalo = 13;           // "nachalo": a restriction's start board
inline constexpr int32_t EventKonec = 14;             // "konec": a restriction's end board
inline constexpr int32_t EventPonab = 15;             // "ponab": the hot-box detector's sign lit
inline constexpr int32_t EventNoSignal = 16;          // "no_signal": signals forced dark
inline constexpr int32_t EventSignalRed = 17;         // "signal_red": signals forced red
inline constexpr int32_t EventSignalYellow = 18;      // "signal_yellow": signals forced yellow
inline constexpr int32_t EventSignalGreen = 19;       // "signal_green": signals forced green
inline constexpr int32_t EventEpk = 20;               // "epk": the safety device drops its hold
inline constexpr int32_t EventNoCode = 21;            // "no_code": cab-signal code forced to 0
inline constexpr int32_t EventCodeRed = 22;           // "code_red": code 1
inline constexpr int32_t EventCodeYellow = 23;        // "code_yellow": code 2
inline constexpr int32_t EventCodeGreen = 24;         // "code_green": code 3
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
inline constexpr int32_t EventResetTraffic = 39;      // "reset_traffic"
inline constexpr int32_t EventTrafficFaster = 40;     // "traffic_speed+20"
inline constexpr int32_t EventTrafficSlower = 41;     // "traffic_speed-20"
inline constexpr int32_t EventTrafIskrenie = 42;      // "traf_iskrenie": sparks at the traffic train
inline constexpr int32_t EventOncoming = 43;          // "mvps_navstrechu": the oncoming train (world/traffic.h)
inline constexpr int32_t EventTpDownUp = 44;          // "td_prig_down_up": lower- and raise-pantograph boards
inline constexpr int32_t EventTpDown = 45;            // "tp_down": a lower-pantograph board
inline constexpr int32_t EventTpUp = 46;              // "tp_up": a raise-pantograph board
inline constexpr int32_t EventPetarda = 47;           // "petarda": a detonator on the rail
inline constexpr int32_t EventSignalistYellow = 48;   // "signalist_yel_fl": a signalman's yellow flag
inline constexpr int32_t EventSignalistRed = 49;      // "signalist_red_fl": a signalman's red flag
inline constexpr int32_t EventSignalistStop = 50;     // "signalist_stop": a signalman's stop sign
inline constexpr int32_t EventZaraza = 51;            // "zaraza": a contamination board
inline constexpr int32_t EventPolzun = 52;            // "polzun": a wheel flat
inline constexpr int32_t EventPrivodSkor = 53;        // "privod_skor": the speedometer drive failed
inline constexpr int32_t EventUgolOgr = 54;           // "ugol_ogr": a track defect with its boards
inline constexpr int32_t EventUgol = 55;              // "ugol": a track defect
inline constexpr int32_t EventUgolSosed = 56;         // "ugol_sosed": a defect on the other track
inline constexpr int32_t EventEnterSignal = 57;       // "enter_signal": the entrance signal held at danger
inline constexpr int32_t EventExitSignal = 58;        // "exit_signal": the exit signal held at danger
inline constexpr int32_t EventAbnormalSignal = 59;    // "abnormal_signal": signals show red and green at once
inline constexpr int32_t EventTrainSparks = 60;       // "poezd_iskren": sparks at the own train
inline constexpr int32_t EventRainLess = 61;          // "rain -"
inline constexpr int32_t EventRainMore = 62;          // "rain +"
inline constexpr int32_t EventPantograph1Burn = 63;   // "tp1 propyl": the head pantograph wears through
inline constexpr int32_t EventPantograph2Burn = 64;   // "tp2 propyl": the same, the last section's
inline constexpr int32_t EventPerekosOpor = 65;       // "perekos opor": a leaning catenary mast
inline constexpr int32_t EventPriglasitelniy = 66;    // "priglasitelniy": the calling-on aspect
inline constexpr int32_t EventZnakSvistok = 67;       // "znak_svistok": a whistle board
inline constexpr int32_t EventRunawayWagons = 68;     // "runaway_wagons": cars running away ahead
inline constexpr int32_t EventRemoveTraffic = 69;     // "udalenie": the traffic train taken away
inline constexpr int32_t EventBrakePipePlug = 70;     // "probka_TM": a plug in the brake pipe
inline constexpr int32_t InstructorEventCount = 70;

// The state of event Number; an unknown number reaches the table's zero record.
inline TShared<int8_t>& InstructorEventState(int32_t Number) {
  return World.InstructorEvents[Number].State;
}
