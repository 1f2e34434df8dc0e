#include "platform/ProgressColours.h"

#include <QProgressBar>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarn {

namespace {

void colourProgress(QProgressBar* bar, int value)
{
    const int span = std::max(1, bar->maximum() - bar->minimum());
    const int percent = int((qint64(value) - bar->minimum()) * 100 / span);
    const char* colour = percent >= 90 ? "#e03030" : percent >= 70 ? "#e8c800" : "#30c030";
    // A new style sheet costs far more than a row of an import loop: set it only when the level changes.
    if (bar->property("tarnLevelColour").toByteArray() == colour)
        return;
    bar->setProperty("tarnLevelColour", QByteArray(colour));
    bar->setStyleSheet(u"QProgressBar::chunk { background-color: "_s + QLatin1String(colour) + u"; }"_s);
}

} // namespace

void useProgressLevelColours(QProgressBar* bar)
{
    colourProgress(bar, bar->value());
    QObject::connect(bar, &QProgressBar::valueChanged, bar, [bar](int value) { colourProgress(bar, value); });
}

} // namespace tarn
