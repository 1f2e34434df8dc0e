#pragma once

namespace tarn {

// Lets windows handle pending events until the millisecond tick has moved past its value at entry + ms.
// Long loops call it between records so a stop button is seen; it always pumps at least once.
void delay(int ms);

} // namespace tarn
