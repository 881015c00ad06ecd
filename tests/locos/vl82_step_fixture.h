// The VL82 loaded for its steps' tests (tests/locos/model_fixture.h): the load's random element
// states cleared, so each case sets the states of the last solve the step reads.
#pragma once

#include <cstdint>

#include "core/circuit_tables.h"
#include "tests/locos/vl82_fixture.h"

namespace vl82_test {

class Vl82StepTest : public loco_test::TModelStepTest<TVl82> {
 protected:
  void SetUp() override {
    loco_test::TModelStepTest<TVl82>::SetUp();
    Load();
    for (TCircuitElement& e : Circuit.Elements) {
      e.Potential = 0;
      e.ReturnState = rsNone;
    }
    TakeSoundLog();
  }
  static void Feed(int32_t Id, uint8_t Potential = 1) {
    ASSERT_TRUE(ElementExists(Id)) << Id;
    ElementById(Id).Potential = Potential;
  }
  static void Return(int32_t Id, uint8_t State = rsLoad) {
    ASSERT_TRUE(ElementExists(Id)) << Id;
    ElementById(Id).ReturnState = State;
  }
  static void SetClosed(int32_t Id, uint8_t Closed) {
    ASSERT_TRUE(ElementExists(Id)) << Id;
    ElementById(Id).Closed = Closed;
  }
  static int Closed(int32_t Id) { return ElementById(Id).Closed; }
};

}  // namespace vl82_test
