/*
 * Resets all the model table families together and gives their registries shared helpers for
 * reporting refusals, loading pictures and measuring them.
 */
#include "core/model_tables.h"

#include <string>

#include "base/load_errors.h"
#include "base/pascal.h"
#include "core/registry_support.h"
#include "core/resources.h"
#include "core/stage_requests.h"
#include "base/tessaroth_header.h"

void ResetModelTables() {
  ResetCircuitTables();
  ResetCabTables();
  ResetGearTables();
  ResetAirTables();
  ResetFaultTables();
  // A request posted for the tables of the last run must not reach the next one.
  ResetStageRequests();
}

// Only records the error, as in "AddBogie: " plus the reason; the calling registry must still
// return without appending.
void RefuseRegistration(std::string_view Registry, const std::string& Why) {
  AddLoadError(std::string(Registry) + ": " + Why);
}

uint16_t LoadTablePicture(std::string_view FileName, int32_t ColourKey) {
  return static_cast<uint16_t>(LoadTextureChecked(FileName, ColourKey));
}

TPictureSize TablePictureSize(uint16_t Picture) {
  if (Picture == 0 || !GetTextureInfo) return {};
  // Zeroed first, so a call that fills nothing in yields size 0.
  TTextureInfo info{};
  GetTextureInfo(&info, Picture);
  return {SatCast<uint16_t>(info.Width), SatCast<uint16_t>(info.Height)};
}
