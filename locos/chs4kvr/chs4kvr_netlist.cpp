#include "locos/chs4kvr/chs4kvr_netlist.h"

#include "base/pascal.h"
#include "locos/chs4/chs4_netlist.h"
#include "locos/common/netlist_rows.h"

namespace {

// What the ChS4KVR changes in the ChS4's rows (notation in locos/common/netlist_rows.h). Elements
// drawn on the sheets fill the ChS4's slots; the slow-rotation protection is not drawn.
constexpr const char* Chs4kvrDeltaRows[] = {
    // Train heating: the transformer's heating winding, switched in by control 7001, and its line.
    "153 15 L1 c7001:1 s1:2",
    "700 153",
    // Two more STOP-handle contacts in the main-switch control feed.
    "487 38034",
    "38612 487 s2:1",
    "488 38612",
    "38512 488 s2:1",
    "change 500 ^38512",
    // The heating circuit's current transformer, its overload relay and its blink relay in block
    // 850, which holds through button 850 like the other blink relays.
    "7010 -700",
    "853 7010",
    "7011 853 L1 s2:3 g",
    "701112 8501 +7011",
    "7012 701112 L1 s2:3 g",
    "701212 85000 +7012 >8504 =7012",
    // An auxiliary contact of the main switch (worked by the apparatus step) feeding the relays of
    // the tap changer's slow-rotation protection.
    "after 861212 61112 372 o n",
    "after 61112 373 61112 n",
    "after 373 525 373 n",
    "after 525 523 525 n",
    "after 523 8740 523 L1 n g",
    "after 8740 85046 373 n",
    "after 85046 84412 85046 +8440 n =85000",
    "after 84412 8440 85046 L1 n g",
    "after 356112 372 356112 n",
    "change 3562 ^372",
    "change 210 L1",
    "change 37112 k0",
    // Relay 3710 holds only while its supply lives: bus 822, in one run in fifteen the wire behind
    // breaker 6050, and in a third of those the wire behind breaker 6000. The last draw can never
    // give 3; it is kept so that the draws stay in their order.
    "change 3710 S822 S15=3:660 S3=1:664 S3=3:661",
};

}  // namespace

std::vector<std::string> Chs4kvrNetlistRowTexts() {
  return NetlistRowsWithDelta(Chs4NetlistRowTexts(), Chs4kvrDeltaRows, "ЧС4КВР");
}

TNetlist Chs4kvrNetlist() { return ParseNetlistRows(Chs4kvrNetlistRowTexts(), "ЧС4КВР"); }

TSheetLayout Chs4kvrSheetLayout() { return Chs4FamilyLayout(Chs4kvrNetlist()); }

void Chs4kvrBuildCircuitWith(void (*Reseed)()) {
  const TNetlist net = Chs4kvrNetlist();
  BuildNetlist(net, Chs4FamilyLayout(net), Reseed);
}

void Chs4kvrBuildCircuit() { Chs4kvrBuildCircuitWith(Randomize); }
