/*
 * Builds the desktop set of pane services by binding each slot to the shared keyring, the HTTP
 * model lister, the AI service, the shared agent status and Qt's URL opener. The three agent slots
 * all reach the one `AICLIStatus::shared()` object, so a refresh is seen by the next `installed`
 * and `checked` read.
 */
#include "AIPaneServices.h"

#include "AICLIStatus.h"
#include "AIHTTP.h"
#include "AIKeyring.h"
#include "AIService.h"
#include "StoppableSleep.h"

#include <QDesktopServices>

AIPaneServices AIPaneServices::desktop()
{
    AIPaneServices made;
    made.key = [](AIProvider provider) { return AIKeyring::shared().key(provider); };
    made.setKey = [](QString key, AIProvider provider) { return AIKeyring::shared().setKey(std::move(key), provider); };
    made.listModels = &AIHTTP::listModels;
    // Every test request from the pane passes `false` as the last argument of
    // `AIService::complete`.
    made.complete = [](QString system, QString prompt, AppSettings settings) {
        return AIService::complete(std::move(system), std::move(prompt), std::move(settings), false);
    };
    // The wait that spaces the key's saves; a stop token cuts it short.
    made.pause = &StoppableSleep::wait;
    made.installed = [] { return AICLIStatus::shared().installed(); };
    made.checked = [] { return AICLIStatus::shared().checked(); };
    made.refresh = [] { AICLIStatus::shared().refresh(); };
    made.appleAvailability = &AIService::appleAvailability;
    made.openURL = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    return made;
}
