#pragma once

namespace tarn {

// Lets windows handle pending events until the millisecond tick has moved past its value at entry + ms.
// It always pumps at least once.
void delay(int ms);

// What long loops call once per record: pending events are handled when `intervalMs` have passed since the last
// time they were, otherwise it returns at once. A stop button is then seen and the progress bar moves within a
// few tens of milliseconds, without a pause per record that would cost more than the records themselves.
void keepResponsive(int intervalMs = 15);
// Whether keepResponsive(intervalMs) would handle events now: a loop that holds a transaction over several
// records ends it first, so nothing another window does while events are handled joins it.
bool pumpDue(int intervalMs = 15);

} // namespace tarn
