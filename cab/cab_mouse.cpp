// The cab mouse: clicks on the 2D views of the locomotive, once per process tick on the engine
// thread (called by ProcessInput). It moves between the cab, the outside view and the walk-around
// pages and operates what the locomotive registered on them: fires, doors, controls, hand brakes,
// clickable indicators, air valves, the jumper tool and the cocks. Breakers are switched by the
// breaker step itself. Writes into circuit elements, which the solver also writes, go to stage B as
// requests.
#include "core/air.h"
#include "core/cab_boxes.h"
#include "core/circuit_tables.h"
#include "cab/input.h"
#include "core/stage_requests.h"
#include "base/tessaroth_header.h"
#include "core/train_state.h"
#include "core/view_state.h"
#include "core/cab_controls.h"

namespace {

struct TClickInput {
  int32_t X = 0, Y = 0;
  bool Left = false, Right = false;
};

// A click: the left button held while the shared countdown is 0 at the start of a step.
bool Click(const TClickInput& In) { return In.Left && CabControls.KeyRepeatDelay == 0; }

void ExtinguishFires(const TClickInput& In) {
  if (!Click(In)) return;
  const TOffsets plan = PageOffsets(1);
  for (int32_t i = 1; i <= Cab.Machines.Count(); ++i) {
    const TMachine& m = Cab.Machines[i];
    if (m.FireState != 1 || m.Page != CabControls.CurrentPage || !Inside(MachineBox(m, plan), In.X, In.Y)) continue;
    CabControls.KeyRepeatDelay = 10;
    // The fire step of stage A owns the fire state.
    PostStageRequest(TStageQueue::A, [i] {
      if (Cab.Machines[i].FireState == 1) Cab.Machines[i].FireState = 2;
    });
  }
}

void EnterPages(const TClickInput& In) {
  for (int32_t i = 1; i <= Cab.WalkPages.Count(); ++i) {
    const TWalkPage& p = Cab.WalkPages[i];
    if (p.ParentPage != CabControls.CurrentPage || !Inside(HotSpotBox(p, PageOffsets(CabControls.CurrentPage)), In.X, In.Y))
      continue;
    CabControls.CurrentPage = i;
    CabControls.KeyRepeatDelay = 10;
  }
}

void PlanHotSpots(const TClickInput& In) {
  if (CabControls.CurrentPage == 1 && Inside(AreaBox(CabControls.ReturnToCabArea, PageOffsets(1)), In.X, In.Y))
    CabControls.CurrentPage = 0;
  if (CabControls.CurrentPage == 1 && Inside(AreaBox(CabControls.StepOutArea, PageOffsets(1)), In.X, In.Y) &&
      Train.SpeedKmh < 10.0)
    CabControls.CurrentPage = -1;
}

void ToggleDoors(const TClickInput& In) {
  if (!Click(In)) return;
  const TOffsets o = PageOffsets(CabControls.CurrentPage);
  for (TDoor& d : Cab.Doors) {
    if (d.Page != CabControls.CurrentPage || !Inside(DoorBox(d, o), In.X, In.Y)) continue;
    CabControls.KeyRepeatDelay = 10;
    d.Closed = d.Closed == 1 ? 0 : 1;
    if (d.InterlockElement > 0) {
      const int32_t id = d.InterlockElement;
      const uint8_t closed = d.Closed;
      PostStageRequest(TStageQueue::B, [id, closed] { ElementById(id).Closed = closed; });
    }
  }
}

void JumperButtons(const TClickInput& In) {
  if (Inside(JumperAddButtonBox(), In.X, In.Y)) {
    CabInput.JumperMode = CabInput.JumperMode + 1 > 1 ? 0 : CabInput.JumperMode + 1;
  }
  if (Inside(JumperRemoveButtonBox(), In.X, In.Y)) CabInput.JumperMode = -1;
}

void ClickIndicator(TIndicator& Ind) {
  const int32_t id = Ind.ElementId;
  if (Ind.ResetOnClick == 1) PostStageRequest(TStageQueue::B, [id] { ElementById(id).Closed = 1; });
  const bool on = Ind.CanSetOn >= 1, off = Ind.CanSetOff >= 1;
  uint8_t s = Ind.UserState;
  if (on && off) {
    s = s >= 2 ? 0 : s + 1;
  } else if (on) {
    s = s == 1 ? 0 : 1;
  } else if (off) {
    s = s == 2 ? 0 : 2;
  }
  Ind.UserState = s;
  const uint8_t manual = on ? 1 : 0;
  PostStageRequest(TStageQueue::B, [id, manual] { ElementById(id).Manual = manual; });
}

void ClickControls(const TClickInput& In) {
  if (!Click(In)) return;
  CabControls.KeyRepeatDelay = 10;
  JumperButtons(In);
  const int32_t page = CabControls.CurrentPage;
  const TOffsets o = PageOffsets(page);
  for (TSwitch& s : Cab.Switches) {
    if (s.Page != page || !Inside(SwitchBox(s, o), In.X, In.Y)) continue;
    const int32_t next = s.Position + 1;
    s.Position = static_cast<int8_t>(next > s.MaxPosition ? 0 : next);
  }
  for (THandBrake& b : Gear.HandBrakes) {
    if (b.Page != page || !Inside(HandBrakeBox(b, o), In.X, In.Y)) continue;
    b.Applied = b.Applied == 1 ? 0 : 1;
  }
  if (CabInput.JumperMode != 0) return;
  for (TIndicator& ind : Cab.Indicators) {
    if (ind.Page != page || !Inside(IndicatorBox(ind, o), In.X, In.Y)) continue;
    ClickIndicator(ind);
  }
}

void HoldAirValves(const TClickInput& In) {
  if (CabControls.CurrentPage <= 0) return;
  const TOffsets o = PageOffsets(CabControls.CurrentPage);
  for (TAirPipe& v : Air.AirPipes) {
    v.Manual = 0;
    if (In.Left && v.Page == CabControls.CurrentPage && Inside(AirValveBox(v, o), In.X, In.Y)) v.Manual = 1;
  }
}

void RightClick(const TClickInput& In) {
  if (!In.Right || CabControls.KeyRepeatDelay != 0) return;
  CabControls.KeyRepeatDelay = 10;
  if (CabControls.CurrentPage <= 0) {
    View.DrawWorldBehindPages = GetFPS && GetFPS() > 60 ? 1 : 0;
    View.EyeY = 0;
    View.EyeZ = View.DefaultEyeZ;  // the cab's eye kept for the way back from the pages
    if (CabControls.CurrentPage == -1) View.EyeX = 0;
    CabControls.CurrentPage = 1;
  } else {
    CabControls.CurrentPage = Cab.WalkPages[CabControls.CurrentPage].ParentPage;
  }
  CabControls.CurrentSheet = 0;
  CabControls.BriefingShown = 0;
}

// The last terminal of the current page under the cursor, 0 none.
int32_t FindTerminal(const TClickInput& In) {
  const TOffsets o = PageOffsets(CabControls.CurrentPage);
  int32_t found = 0;
  for (int32_t i = 1; i <= Cab.Terminals.Count(); ++i) {
    const TTerminal& t = Cab.Terminals[i];
    if (t.Page == CabControls.CurrentPage && OnTerminal(t, o, In.X, In.Y)) found = i;
  }
  return found;
}

// The solver reads the jumpers while it plans: every change is a stage-B request, applied whole
// before the next solve (the table shows it from then on).
void JumperTool(const TClickInput& In) {
  CabInput.TerminalUnderCursor = 0;
  int32_t& mode = CabInput.JumperMode;
  if (In.Left && mode == 1) {
    CabInput.TerminalUnderCursor = FindTerminal(In);
    // A 31st jumper is refused: the tool stays armed and the 30 placed ones stay as they are.
    if (CabInput.TerminalUnderCursor > 0 &&
        RequestAddJumper(CabInput.TerminalUnderCursor, 0, static_cast<uint8_t>(CabControls.CurrentPage)))
      mode = 2;
  } else if (!In.Left && mode == 2) {
    CabInput.TerminalUnderCursor = FindTerminal(In);
    if (CabInput.TerminalUnderCursor > 0) {
      RequestLastJumperEnd(CabInput.TerminalUnderCursor);
    } else {
      RequestRemoveLastJumper();
    }
    mode = 0;
  } else if (mode == -1) {
    const int32_t n = Cab.Jumpers.Count();
    if (n > 0) {
      const TJumper& last = Cab.Jumpers[n];
      if (last.Page == CabControls.CurrentPage) {
        RequestRemoveLastJumper();
      } else if (last.Page > 0) {
        CabControls.CurrentPage = last.Page;
      }
    }
    mode = 0;
  }
  ClickCocks();
}

}  // namespace

void ProcessCabMouse() {
  TClickInput in;
  if (GetMousePos) GetMousePos(&in.X, &in.Y);
  in.Left = IsLeftMouseButtonPressed && IsLeftMouseButtonPressed() != 0;
  in.Right = IsRightMouseButtonPressed && IsRightMouseButtonPressed() != 0;
  // Before any click below can change the page.
  if (!in.Left)
    CabControls.PressPage = NoPressPage;
  else if (CabControls.PressPage == NoPressPage)
    CabControls.PressPage = CabControls.CurrentPage;

  ExtinguishFires(in);
  const bool click = Click(in);
  if (click) EnterPages(in);
  if (click) PlanHotSpots(in);
  ToggleDoors(in);
  ClickControls(in);
  HoldAirValves(in);
  RightClick(in);
  if (CabControls.CurrentPage > 0) JumperTool(in);
}
