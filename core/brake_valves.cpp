#include "core/brake_valves.h"

#include <cmath>

#include "core/air.h"
#include "core/circuit_solver.h"
#include "base/settings.h"
#include "base/run_values.h"
#include "base/sound_slots.h"
#include "core/instructor_event_states.h"

TSafetyState Safety;

void ResetBrakeValveState() { Safety = TSafetyState{}; }

namespace {

// The valve's slow leak of the equalizing reservoir in the release and train positions.
void LeakEqualizing(TAirVolume& ER) {
  if (ER.Pressure > 0.0f) ER.Pressure = std::fmax(ER.Pressure - 0.0002f, 0.0f);
}

}  // namespace

void StepBrakeValve395(uint8_t Position, uint8_t PipeCock, uint8_t SupplyCock, int8_t& EptCommand,
                       TAirVolume& BrakePipe, TAirVolume& Supply, TAirVolume& Equalizing) {
  TAirVolume& P = BrakePipe;
  TAirVolume& S = Supply;
  TAirVolume& ER = Equalizing;
  TEqualizingRelay& relay = EqualizingRelay;
  relay.BrakePipe = &P;
  relay.Supply = &S;
  // Once the EPK has vented the pipe its application shuts off the valve's feed: fed back above the
  // distributors' reference chambers, which have followed the vented pipe down, the cars would
  // release on their own.
  const bool feed = Safety.Venting == 0;
  relay.SupplyOpen = SupplyCock == 1 && feed;
  relay.FillSound = 0;
  relay.VentSound = 0;
  const double charging = Cfg.ChargingPressure;

  switch (Position) {
    case Valve395Release:
      if (PipeCock == 1 && SupplyCock == 1 && feed) TransferAir(S, P, 13.0);
      if (SupplyCock == 1) TransferAir(S, ER, 2.3);
      LeakEqualizing(ER);
      EptCommand = 0;
      SetBrakeValveSound(0, S.Pressure / 9.0);
      break;
    case Valve395Train: {
      if (ER.Pressure < charging && SupplyCock == 1) {
        TransferAir(S, ER, charging - ER.Pressure > 0.1 ? 2.3 : 1.0);
      }
      // The relay aims at the charging pressure (or the lower supply), and above it by as much
      // as the equalizing reservoir is still short of it: the brake pipe is overcharged while
      // the reservoir fills.
      double target = S.Pressure < charging && SupplyCock == 1 ? S.Pressure.Load() : charging;
      if (ER.Pressure > target) target = ER.Pressure;
      if (ER.Pressure < charging) target += charging - ER.Pressure;
      if (PipeCock == 1) StepEqualizingRelay(target + RunValues.WagonsAmount * 0.004);
      EptCommand = 0;
      LeakEqualizing(ER);
      SetBrakeValveSound(1, 1.0);
      break;
    }
    case Valve395Lap:
      if (PipeCock == 1) {
        if (P.Pressure < ER.Pressure && feed) TransferAir(ER, P, 4.0);
        StepEqualizingRelay(ER.Pressure);
      }
      EptCommand = 1;
      SetBrakeValveSound(2, 1.0);
      break;
    case Valve395LapNoFeed:
      EptCommand = 1;
      if (PipeCock == 1) StepEqualizingRelay(ER.Pressure);
      SetBrakeValveSound(3, 1.0);
      break;
    case Valve395SlowService:
      VentVolume(ER, 0.75);
      if (PipeCock == 1) StepEqualizingRelay(ER.Pressure);
      EptCommand = 2;
      SetBrakeValveSound(4, ER.Pressure / 9.0);
      break;
    case Valve395Service:
      VentVolume(ER, 2.3);
      if (PipeCock == 1) StepEqualizingRelay(ER.Pressure);
      EptCommand = 2;
      SetBrakeValveSound(5, ER.Pressure / 9.0);
      break;
    case Valve395Emergency:
      VentVolume(ER, 4.0);
      if (PipeCock == 1) {
        VentVolume(P, 5.0);
        StepEqualizingRelay(ER.Pressure);
      }
      EptCommand = 2;
      SetBrakeValveSound(6, ER.Pressure / 9.0);
      break;
    default:
      break;
  }

  const double d = relay.Orifice;
  SetSound(relay.FillSound, 15, (d - 1.0) / 30.0);
  SetSound(relay.VentSound, 16, (d - 0.5) / 7.0);
  if (InstructorEventState(EventKranOverPressure) == 1) TransferAir(S, ER, 0.5);
  // The relay works on these volumes only during this call.
  relay.BrakePipe = nullptr;
  relay.Supply = nullptr;
}

void StepBrakeValve395(uint8_t Position, uint8_t PipeCock, uint8_t SupplyCock, int8_t& EptCommand,
                       TAirDistributor& Distributor, TAirVolume& Supply, TAirVolume& Equalizing) {
  StepBrakeValve395(Position, PipeCock, SupplyCock, EptCommand, Distributor.BrakePipe, Supply,
                    Equalizing);
}

namespace {
constexpr double ReferenceBackFlow = 0.3;  // orifice of the reference chamber's choke back into the pipe
}  // namespace

void StepAirDistributor(int32_t EptOn, int8_t EptCommand, TAirDistributor& AD) {
  TAirVolume& BP = AD.BrakePipe;
  TAirVolume& AR = AD.AuxReservoir;
  TAirVolume& RC = AD.ReferenceChamber;
  TAirVolume& VC = AD.ValveChamber;
  TAirVolume& WC = AD.WorkingChamber;
  TAirVolume& BC = AD.BrakeCylinder;

  switch (AD.Mode) {
    case 1:
    case 2:  // release
      TransferAir(AR, BP, 2.17);
      TransferAir(BP, VC, 0.8);
      if (AD.RelayState == 1) VentVolume(BC, 4.0);
      // The reference chamber charges from the pipe while released but flows back only through a
      // small choke: a service reduction then leaves it above the pipe and brakes, while a slow
      // leak or the end of an overcharge does not. Following the pipe down through the charging
      // orifice, it stayed within 0.1 of the driver's gradual reduction and the cars braked only
      // on an emergency.
      TransferAir(BP, RC, BP.Pressure > RC.Pressure ? 1.0 : ReferenceBackFlow);
      break;
    case 5:  // service brake
      if (AD.RelayState == 1) TransferAir(AR, BC, 4.0);
      TransferAir(BP, RC, 1.0);
      break;
    case 6:  // emergency
      if (AD.RelayState == 1) TransferAir(VC, BC, 1.0);
      if (VC.Pressure < BP.Pressure) VentVolume(BP, 4.0);
      if (AD.RelayState == 1) TransferAir(AR, BC, 5.5);
      break;
    default:  // 3, 4 lap
      break;
  }

  if (BP.Pressure > RC.Pressure) {
    AD.Mode = BP.Pressure - RC.Pressure > 1.0 ? 1 : 2;
  } else if (BP.Pressure < RC.Pressure) {
    const double e = static_cast<double>(RC.Pressure) - BP.Pressure;
    if (e > 1.0) {
      AD.Mode = 6;
    } else if (e > 0.1) {
      AD.Mode = 5;
    } else if (e > 0.05) {
      AD.Mode = 3;
    }
  }

  AD.RelayState = WC.Pressure > BC.Pressure ? 2 : 1;

  if (EptOn == 1) {
    if (EptCommand == 0) {
      AD.EptMode = 1;
    } else if (EptCommand == 1) {
      AD.EptMode = 2;
    } else if (EptCommand == 2) {
      AD.EptMode = 3;
    }
  } else {
    AD.EptMode = 1;
  }
  if (AD.EptMode == 3) {
    TransferAir(AR, WC, 1.5);
  } else if (AD.EptMode == 1) {
    VentVolume(WC, 1.3);
  }

  if (AD.RelayState == 2) {
    if (WC.Pressure > BC.Pressure) {
      AD.CylinderState = 3;
    } else if (WC.Pressure < BC.Pressure) {
      AD.CylinderState = 1;
    }
    if (std::fabs(static_cast<double>(WC.Pressure) - BC.Pressure) < 0.01) AD.CylinderState = 2;
    if (AD.CylinderState == 3) {
      TransferAir(AR, BC, 5.0);
    } else if (AD.CylinderState == 1) {
      VentVolume(BC, 4.0);
    }
  }

  CircuitState.BrakeWaveRate = EptOn == 1 ? 1.0f : 0.5f;
}

void StepEpkValve(uint8_t Key, TShared<uint8_t>& Hold, TAirVolume& BrakePipe, TAirVolume& Source,
                  uint8_t RecoveryCock, uint8_t VentCock) {
  double& chamber = Safety.EpkChamberPressure;
  if (InstructorEventState(EventEpk) == 1 || chamber < 1.5) Hold = 0;
  if (RecoveryCock == 1) chamber += chamber >= Source.Pressure ? -0.07 : 0.07;
  int32_t mode = 0;
  double gain = 0.0;
  if (Key == 1 && Hold == 0 && chamber > 0.0) {
    chamber -= 0.18;
    mode = 1;  // whistle
  }
  // Vented while the brake valve still feeds, the pipe falls as a service reduction (the
  // distributors' reference chambers follow it; cut off at once, it would fall as an emergency one).
  // Once below 3.0 the feed is cut where the pipe stops falling or where this step's venting has
  // taken it to 2.0. Judged only before the venting, the pipe the valve has just fed would stay
  // above 2.0 while the train's, coupled to it, is already lower; with the main reservoir falling
  // (the compressors stopped) it never stops falling, so the feed would go on down to some 1.4 bar,
  // and its last step, left unvented, would release the locomotive's distributor, whose reservoir
  // then lifts the train's pipe above the cars' reference chambers.
  if (chamber <= 1.5 && VentCock == 1) {
    const double p = BrakePipe.Pressure;  // as the brake valve left it
    const bool stopped = p >= Safety.EpkPipe;
    Safety.EpkPipe = p;
    if (p > 2.0) {
      VentVolume(BrakePipe, 12.0);
      mode = 2;
      gain = BrakePipe.Pressure / 5.0;
    } else {
      mode = 0;
    }
    if (p < 3.0 && (stopped || BrakePipe.Pressure <= 2.0f)) Safety.Venting = 1;
  } else {
    if (chamber <= 1.5) mode = 0;
    Safety.Venting = 0;
    Safety.EpkPipe = 9.0;
  }
  SetEpkSound(mode, gain);
}

namespace {

// The code settling shared by both variants: a new code is accepted after it has lasted 5 s, and
// the hold is dropped from half a second before that.
void SettleCode(uint8_t Code, TShared<int16_t>& Lamp) {
  TSafetyState& s = Safety;
  if (Code != s.AcceptedCode) {
    if (s.CodeChangeTimer <= 0.5) s.EpkHold = 0;
    if (s.CodeChangeTimer <= 0.0) {
      if (Code == 3) s.EpkHold = 1;
      s.CodeChangeTimer = 5.0;
      if (Code == 0 && s.AcceptedCode == 1) s.WhiteLampAllowed = 0;
      if (Code >= 1 && Code <= 3) s.WhiteLampAllowed = 1;
      s.AcceptedCode = Code;
      Lamp = 0;
    }
    if (s.CodeChangeTimer > 0.0) s.CodeChangeTimer -= 0.1;
  } else {
    s.CodeChangeTimer = 5.0;
  }
}

void ShowLamp(TShared<int16_t>& Lamp) {
  const TSafetyState& s = Safety;
  switch (s.AcceptedCode) {
    case 3:
      Lamp = 5;  // green
      break;
    case 2:
      Lamp = 4;  // yellow
      break;
    case 1:
      Lamp = 3;  // red-yellow
      break;
    case 0:
      Lamp = s.WhiteLampAllowed == 0 ? 2 : 1;  // red or white
      break;
    default:
      break;
  }
  if (s.CodeChangeTimer < 1.0) Lamp = 0;
}

// Without supply the hold drops at once; with the chamber below the valve's floor it is dropped
// every step and the key on keeps draining it: in both no Z or M helps. OnlyM: the hold is being
// dropped for moving off on red-yellow unacknowledged, which Z does not answer and M does.
void NoteWhyNoHold(uint8_t Key, uint8_t Power, bool OnlyM = false) {
  uint8_t why = 0;
  if (Key == 1 && Power != 1)
    why = 1;
  else if (Key == 1 && Safety.EpkChamberPressure < 1.5)
    why = 2;
  else if (Key == 1 && OnlyM)
    why = 3;
  Safety.CannotHold = why;
}

void KeyOff(TShared<int16_t>& Alarm, TShared<int16_t>& Latch, TShared<int16_t>& Lamp) {
  Safety.EpkHold = 0;
  Latch = 0;
  Alarm = 0;
  Safety.VigilanceCountdown = 80;
  Lamp = 0;
}

}  // namespace

void StepSafetyDevice(uint8_t Key, uint8_t Power, uint8_t Code, float Speed, uint8_t Neutral,
                      uint8_t KeyZ, uint8_t KeyM, TShared<int16_t>& Alarm, TShared<int16_t>& Latch,
                      TShared<int16_t>& Lamp,
                      TAirVolume& BrakePipe, TAirVolume& Source, uint8_t VentCock,
                      uint8_t RecoveryCock) {
  TSafetyState& s = Safety;
  SettleCode(Code, Lamp);
  if (KeyM == 1 && KeyZ == 1 && Lamp == 2) s.WhiteLampAllowed = 1;

  bool onlyM = false;
  if (Key == 1) {
    if (Neutral == 1 && Speed < 3.0f) {
      s.EpkHold = Power;
      s.VigilanceTimer = 600;
      Alarm = 0;
      Latch = 0;
      s.SafetyStarted = 0;
    } else if (Neutral == 1) {
      s.EpkHold = 0;
    }
    if (Speed > 2.0f || KeyM == 1) s.SafetyStarted = 1;
    ShowLamp(Lamp);
    if (KeyZ == 1 || KeyM == 1) {
      s.EpkHold = 1;
      if (s.VigilanceCountdown > 0) {
        if (s.VigilanceTimer == 0) Latch = 0;
        s.VigilanceCountdown = 80;
      } else if (Latch == 1 || s.AcceptedCode == 1) {
        s.EpkHold = 0;
      } else {
        // One late acknowledgement is accepted.
        Latch = 1;
        s.VigilanceTimer = 400;
        s.VigilanceCountdown = 80;
      }
      switch (s.AcceptedCode) {
        case 0:
        case 3:
          s.VigilanceTimer = 900;
          break;
        case 2:
          s.VigilanceTimer = 400;
          break;
        case 1:
          s.VigilanceTimer = 200;
          break;
        default:
          break;
      }
      Alarm = 0;
    }
    if (s.VigilanceTimer <= 0) {
      Alarm = 1;
      if (s.VigilanceCountdown > 0) --s.VigilanceCountdown;
    } else if (!(s.AcceptedCode == 3 && Speed > 20.0f)) {
      --s.VigilanceTimer;
    }
    // Leaving standstill on a red-yellow needs an acknowledgement first.
    onlyM = s.SafetyStarted == 0 && Neutral != 1 && Lamp == 3;
    if (onlyM) s.EpkHold = 0;
    if ((Lamp == 3 && Speed > 60.0f) || (Lamp == 2 && Speed > 20.0f)) s.EpkHold = 0;
    if (s.VigilanceCountdown <= 0) s.EpkHold = 0;
  } else {
    KeyOff(Alarm, Latch, Lamp);
  }

  if (Power != 1) s.EpkHold = 0;
  StepEpkValve(Key, s.EpkHold, BrakePipe, Source, RecoveryCock, VentCock);
  if (Power == 0) Lamp = 0;
  NoteWhyNoHold(Key, Power, onlyM);
}

void StepSafetyDevice(uint8_t Key, uint8_t Power, uint8_t Code, float Speed, uint8_t Neutral,
                      uint8_t KeyZ, uint8_t KeyM, TShared<int16_t>& Alarm, TShared<int16_t>& Latch,
                      TShared<int16_t>& Lamp,
                      TAirDistributor& Distributor, TAirVolume& Source, uint8_t VentCock,
                      uint8_t RecoveryCock) {
  StepSafetyDevice(Key, Power, Code, Speed, Neutral, KeyZ, KeyM, Alarm, Latch, Lamp,
                   Distributor.BrakePipe, Source, VentCock, RecoveryCock);
}

void StepSafetyDevice2(uint8_t Key, uint8_t Power, uint8_t Code, float Speed, uint8_t Controller,
                       uint8_t KeyZ, uint8_t KeyM, TShared<int16_t>& Alarm, TShared<int16_t>& Latch,
                      TShared<int16_t>& Lamp,
                       TAirVolume& BrakePipe, TAirVolume& Source, const TCock& VentCock,
                       const TCock& RecoveryCock) {
  TSafetyState& s = Safety;
  SettleCode(Code, Lamp);
  if (KeyM == 1 && KeyZ == 1 && Lamp == 2) s.WhiteLampAllowed = 1;

  if (Key == 1) {
    // Roll-away: 1 while rolling above 5 km/h at controller zero without acknowledgement.
    if (Controller == 0 && Speed > 5.0f && Latch == 0) Latch = 1;
    if (Controller == 0 && Speed < 5.0f) Latch = 0;
    if (Controller > 0 && Latch == 1) s.EpkHold = 1;
    if (KeyM == 1 || Controller > 0) Latch = 2;
    ShowLamp(Lamp);
    if (KeyZ == 1 || KeyM == 1) {
      s.EpkHold = 1;
      s.VigilanceCountdown = 80;
      s.VigilanceTimer = 200;
      Alarm = 0;
    }
    if (s.VigilanceTimer <= 0) {
      Alarm = 1;
      if (s.VigilanceCountdown > 0) --s.VigilanceCountdown;
    } else {
      if ((Code == 0 || Code == 1) && Speed > 5.0f) --s.VigilanceTimer;
      if (Lamp == 4 && Speed > 50.0f) --s.VigilanceTimer;
    }
    if ((Lamp == 3 && Speed > 50.0f) || (Lamp == 2 && Speed > 20.0f)) s.EpkHold = 0;
    if (s.VigilanceCountdown <= 0 && Speed > 5.0f) s.EpkHold = 0;
  } else {
    KeyOff(Alarm, Latch, Lamp);
  }

  if (Latch == 1 || Power != 1) s.EpkHold = 0;
  StepEpkValve(Key, s.EpkHold, BrakePipe, Source, static_cast<uint8_t>(RecoveryCock.Position),
               static_cast<uint8_t>(VentCock.Position));
  if (Power == 0) Lamp = 0;
  NoteWhyNoHold(Key, Power);
}

void StepSafetyDevice2(uint8_t Key, uint8_t Power, uint8_t Code, float Speed, uint8_t Controller,
                       uint8_t KeyZ, uint8_t KeyM, TShared<int16_t>& Alarm, TShared<int16_t>& Latch,
                      TShared<int16_t>& Lamp,
                       TAirDistributor& Distributor, TAirVolume& Source, const TCock& VentCock,
                       const TCock& RecoveryCock) {
  StepSafetyDevice2(Key, Power, Code, Speed, Controller, KeyZ, KeyM, Alarm, Latch, Lamp,
                    Distributor.BrakePipe, Source, VentCock, RecoveryCock);
}
