#pragma once

class QProgressBar;

namespace tarn {

// The work windows' progress bars change colour with their level: green, yellow from 70 % of the range, red
// from 90 %. Colours the bar now and on every later change of its value.
void useProgressLevelColours(QProgressBar* bar);

} // namespace tarn
