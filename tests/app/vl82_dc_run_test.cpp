// The VL82 across the sample route's neutral section from AC into DC, headless in lockstep, by its
// driver (tests/drivers/vl82_driver.h): started a little before the section, ready to run, notched
// up on AC, the controller run down before the section, coasting through it, on DC the DC relays
// and the DC voltmeter take over from the AC ones, the switch-on button closes the line contactor
// group again and traction resumes; then braked to a stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/train_state.h"
#include "core/world_state.h"
#include "headless_fixture.h"
#include "locos/vl82/vl82_state.h"
#include "run_fixture.h"
#include "tests/drivers/vl82_driver.h"
#include "whole_run_checks.h"

namespace run_test {
namespace {

#if defined(CABSIM_HEADLESS_ENGINE) && defined(CABSIM_SAMPLE_WORLD_TOOL)

// The sample route: AC up to segment 300, the neutral section on 301 and 302, DC from 303.
constexpr int32_t NeutralSegment = 301, FirstDcSegment = 303;
// Started 1.5 km before the section, on the falling grade that leads to it.
constexpr int32_t StartSegment = 270;
// The sample route's segments are 50 m long: the section begins this far ahead of the start, as
// the route's kilometre posts give it (km 115).
constexpr double SectionAheadMetres = (NeutralSegment - StartSegment) * 50.0;

// What the run showed on each part of the line.
struct TSupplySeen {
  int32_t Ticks = 0;
  bool AcRelays = true, DcRelays = true;  // 51521 and 321 closed, 31431 open (AC); the other way (DC)
  bool AcRelayCarries = true, DcRelayCarries = true;  // 18311 on AC, 18331 on DC, the other dead
  float AcVoltmeterLow = 1e9f, AcVoltmeterHigh = -1.0f;
  float DcVoltmeterLow = 1e9f, DcVoltmeterHigh = -1.0f;
  bool LineGroupDropped = false;  // 811 released
  float TopMotorCurrent = 0.0f;
  double TopSpeed = 0.0;
};

void See(TSupplySeen& S, bool Ac) {
  ++S.Ticks;
  const auto closed = [](int32_t Id) { return ElementById(Id).Closed == 1; };
  const auto carries = [](int32_t Id) { return ElementById(Id).ReturnState == rsLoad; };
  S.AcRelays = S.AcRelays && closed(51521) && closed(321) && !closed(31431);
  S.DcRelays = S.DcRelays && closed(31431) && !closed(51521) && !closed(321);
  S.AcRelayCarries = S.AcRelayCarries && (Ac ? carries(18311) && !carries(18331) : true);
  S.DcRelayCarries = S.DcRelayCarries && (Ac ? true : carries(18331) && !carries(18311));
  S.AcVoltmeterLow = std::min<float>(S.AcVoltmeterLow, Vl82.AcVoltmeter);
  S.AcVoltmeterHigh = std::max<float>(S.AcVoltmeterHigh, Vl82.AcVoltmeter);
  S.DcVoltmeterLow = std::min<float>(S.DcVoltmeterLow, Vl82.DcVoltmeter);
  S.DcVoltmeterHigh = std::max<float>(S.DcVoltmeterHigh, Vl82.DcVoltmeter);
  if (Vl82.Latches[0] == 0) S.LineGroupDropped = true;
  S.TopMotorCurrent = std::max<float>(S.TopMotorCurrent, Gear.Wheelsets[1].MotorCurrent);
  S.TopSpeed = std::max<double>(S.TopSpeed, Train.SpeedKmh);
}

// On one system's line: its relays closed and the other's open, its voltage relay carrying
// current, its voltmeter near the line's voltage (29 kV AC, 3 kV DC) and the other's at 0.
void ExpectSupplyOf(const TSupplySeen& S, bool Ac) {
  ASSERT_GT(S.Ticks, 0);
  EXPECT_TRUE(Ac ? S.AcRelays : S.DcRelays);
  EXPECT_TRUE(Ac ? S.AcRelayCarries : S.DcRelayCarries);
  const double line = Ac ? 29.0 : 3.0;
  EXPECT_GT(Ac ? S.AcVoltmeterLow : S.DcVoltmeterLow, 0.8 * line);
  EXPECT_LE(Ac ? S.AcVoltmeterHigh : S.DcVoltmeterHigh, line);
  EXPECT_EQ(Ac ? S.DcVoltmeterHigh : S.AcVoltmeterHigh, 0.0f);
}

TEST_F(HeadlessRun, Vl82DriverCrossesTheNeutralSectionIntoDcAndTakesPowerAgain) {
  StartOnSample(882, slVl82);  // the fixed seed is the fixture's, 20261215
  std::ofstream(Root / "Settings.ini", std::ios::app) << "StartMeter=" << StartSegment << "\r\n";
  ASSERT_TRUE(ReadSettings(Root / "Settings.ini"));

  drivers::TDriver d;
  d.Vigilance('Z', drivers::Vl82VigilancePeriod);
  drivers::Vl82ReadyToRun(d);
  drivers::Vl82NotchUpTo(d, 20);
  drivers::Vl82CrossIntoDc(d, SectionAheadMetres, 30);
  d.Wait(40 * 30);
  drivers::Vl82BrakeToAStop(d);

  // On AC once notched up and before the section; in the section; on DC after the relays took
  // over, before and after the switch-on.
  static TSupplySeen onAc, inSection, onDcBefore, onDcAfter;
  onAc = inSection = onDcBefore = onDcAfter = TSupplySeen{};
  static std::vector<int32_t> catenary;
  catenary.clear();
  static double speedAtSwitchOn;
  speedAtSwitchOn = -1.0;
  AfterTick = [&d](int64_t Tick) {
    if (Tick == 1)
      for (int32_t s : {NeutralSegment - 1, NeutralSegment, NeutralSegment + 1, FirstDcSegment})
        catenary.push_back(World.Track1[s].CatenaryType);
    const int64_t notching = d.MarkTick("notching up"), ahead = d.MarkTick("neutral section ahead");
    const int64_t onDc = d.MarkTick("on DC"), switchedOn = d.MarkTick("switched on on DC");
    const int32_t segment = Train.TrackPos;
    if (notching > 0 && ahead < 0) See(onAc, true);
    if (segment >= NeutralSegment && segment < FirstDcSegment) See(inSection, false);
    if (onDc > 0 && Tick >= onDc + 40 && switchedOn < 0) See(onDcBefore, false);
    if (switchedOn > 0 && Tick >= switchedOn) {
      if (speedAtSwitchOn < 0.0) speedAtSwitchOn = Train.SpeedKmh;
      See(onDcAfter, false);
    }
  };
  DriveEngine(d, 40 * 60 * 15);
  ExpectDrivenThrough(d);

  ASSERT_EQ(catenary, (std::vector<int32_t>{25, 0, 0, 3})) << "the sample route's supply";
  ExpectSupplyOf(onAc, true);
  EXPECT_GT(onAc.TopMotorCurrent, 100.0f);
  // The section: no supply, so the hold of the line contactor group drops and no motor current.
  ASSERT_GT(inSection.Ticks, 0);
  EXPECT_TRUE(inSection.LineGroupDropped);
  // DC: the DC side takes over.
  ExpectSupplyOf(onDcBefore, false);
  EXPECT_EQ(onDcBefore.TopMotorCurrent, 0.0f) << "no traction before the switch-on";
  // After K the line contactor group holds and the motors draw current again; the train gains
  // speed on the level DC stretch.
  ExpectSupplyOf(onDcAfter, false);
  EXPECT_GT(onDcAfter.TopMotorCurrent, 100.0f);
  EXPECT_GT(onDcAfter.TopSpeed, speedAtSwitchOn + 5.0);
  EXPECT_GT(Train.TrackPos, FirstDcSegment);

  ExpectStripRoseAndFell(Root, 30);
  EXPECT_EQ(ReadBytes(Root / "errors.log"), "");
  ExpectAllFinite();
}

#endif

}  // namespace
}  // namespace run_test
