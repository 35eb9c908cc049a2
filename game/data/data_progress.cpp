/*
 * Counts steps towards a length and mirrors both numbers to the store. Init has to come first, as
 * it supplies the key that Save writes under and the length that the active flag is measured
 * against. The mutating methods update the flag together with the step, so the two agree before
 * anything is saved.
 */
#include "game/data/data_progress.h"

#include <algorithm>
#include <array>

#include "game/data/store_tools.h"
#include "game/framework/tarn_debug.h"

namespace RaceGame::Data {

using TarnFramework::Core::TarnDebug;

void DataProgress::Init(int _start, int _stepLen, std::string _key) {
  key = std::move(_key);
  if (auto saved = StoreTools::GetIntArray(key)) {
    // Both numbers are needed, and a counter of no length would be active for ever.
    if (saved->size() >= 2 && (*saved)[1] > 0) {
      step = (*saved)[0];
      stepLen = (*saved)[1];
      // The flag is not stored but derived: a saved [4, 4] comes back active, [3, 4] does not.
      active = step >= stepLen;
      return;
    }
    TarnDebug::Warnning("DataProgress: the saved value \"" + key + "\" = \"" +
                        StoreTools::FormatIntArray(*saved) +
                        "\" is not [step, length] with a length above 0; it counts as not saved");
  }
  step = _start;
  stepLen = _stepLen;
  active = false;
}

void DataProgress::Step() {
  // With length 4 the step runs 1, 2, 3, 4 and then 1 again, which switches the flag off.
  if (step < stepLen)
    step += 1;
  else
    step = 1;
  active = step >= stepLen;
  Save();
}

void DataProgress::SetStep(int _step) {
  step = _step;
  active = _step >= stepLen;
  Save();
}

void DataProgress::Reset(bool isSave) {
  active = false;
  step = 0;
  if (isSave) Save();
}

float DataProgress::GetPercent() const {
  if (stepLen <= 0) return 0.0f;
  return static_cast<float>(step) / static_cast<float>(stepLen);
}

float DataProgress::GetLastPercent() const {
  if (stepLen <= 0) return 0.0f;
  // At step 0 the clamp prevents a negative share; at 4 of 4 the result is 0.75.
  return static_cast<float>(std::clamp(step - 1, 0, stepLen)) / static_cast<float>(stepLen);
}

void DataProgress::Save() const {
  const std::array<int, 2> values{step, stepLen};
  StoreTools::SetIntArray(key, values);
}

}  // namespace RaceGame::Data
