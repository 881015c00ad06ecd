/*
 * Holds the run's changeable values and clamps the train's length, reporting only a length above
 * the limit.
 */
#include "base/run_values.h"

#include "base/load_errors.h"

TRunValues RunValues;

void ResetRunValues() { RunValues = TRunValues{}; }

void LimitTrainSize() {
  if (RunValues.WagonsAmount > MaxWagons) {
    AddLoadError("WagonsAmount: больше 50 вагонов, принято 50");
    RunValues.WagonsAmount = MaxWagons;
  }
  if (RunValues.WagonsAmount < 0) RunValues.WagonsAmount = 0;
  // Compared after the length is clamped: 60 cars with 55 conditioned become 50 and 50.
  if (RunValues.WagonsWithCondition > RunValues.WagonsAmount) RunValues.WagonsWithCondition = RunValues.WagonsAmount;
  if (RunValues.WagonsWithCondition < 0) RunValues.WagonsWithCondition = 0;
}
