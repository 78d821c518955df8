/*
 * Answers OPEN and CLOSE from the two lists and passes their switching on, to the lists or to the
 * run.
 */
#include "ui/ConnectionControls.h"

#include "run/Run.h"

#include <QComboBox>

namespace orvanel {

QString ConnectionControls::portListText() const
{
    return controls_.portList->currentText();
}

std::int32_t ConnectionControls::selectedModelCode() const
{
    const QComboBox *models = controls_.modelList;
    // -1 stands for no selection; the missing item data would otherwise convert to 0 and could
    // pass for a model code.
    return models->currentIndex() < 0 ? -1 : models->currentData().toInt();
}

void ConnectionControls::setPortListEnabled(bool enabled)
{
    controls_.portList->setEnabled(enabled);
}

void ConnectionControls::setModelListEnabled(bool enabled)
{
    controls_.modelList->setEnabled(enabled);
}

void ConnectionControls::setMonitorTimerEnabled(bool enabled)
{
    controls_.run->setMonitoring(enabled);
}

void ConnectionControls::setLineDetectorEnabled(bool enabled)
{
    controls_.run->setRemoteListening(enabled);
}

} // namespace orvanel
