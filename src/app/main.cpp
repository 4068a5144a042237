#include "ConsoleModes.h"
#include "MailStore.h"
#include "TestModes.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"Wrenfield"_qs);
    // The flags are fixed before anything reads them: the data root depends on them.
    TestModes::setArguments(QCoreApplication::arguments());

    MailStore &store = MailStore::shared();
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&store] {
        store.saveNow();
        store.persistence().flush();
    });

    const QString mode = ConsoleModes::requested(QCoreApplication::arguments());
    if (!mode.isEmpty()) {
        if (!ConsoleModes::start(mode, ConsoleModes::harnesses())) {
            std::fprintf(stderr, "wrenfield: %s is not part of this build\n", qPrintable(mode));
            return 2;
        }
        return app.exec();
    }

    // The window arrives with the application shell; until then a plain start loads, saves and ends.
    std::fprintf(stderr, "wrenfield: no window in this build; try --selftest-deep\n");
    store.saveNow();
    store.persistence().flush();
    return 0;
}
